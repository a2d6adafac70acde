# Sourced by the scripts that run the 64-bit Windows build under wine:
#   wine_prefix <prefix folder> <Windows build folder>
# exports the environment (private prefix, code page 1251 as on a Ukrainian Windows, the Qt and
# mingw DLLs on WINEPATH, Qt's plugins), makes the prefix when it has none yet and then points
# WINEDLLPATH at the build's winelib Firebird client. Needs $qt (the Qt for x86_64 Windows).
wine=/usr/lib/wine/wine64
# Windows paths of Linux folders, through wine's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

wine_prefix() {
  local prefix=$1 build=$2 start
  export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
  # No Mono or Gecko installers during the prefix's creation.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # The ANSI code page follows the locale: pinned whatever the caller's LC_ALL or LC_CTYPE, which
  # would otherwise win over LANG (and a Cyrillic login would reach M.E.Doc as question marks).
  export LANG=uk_UA.UTF-8 LC_ALL=uk_UA.UTF-8
  export WINEPATH="$(winpath "$qt/bin");$(winpath /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(winpath /usr/x86_64-w64-mingw32/lib)"
  export QT_PLUGIN_PATH=$(winpath "$qt/plugins")
  unset WINEDLLPATH
  if [ ! -f "$prefix/system.reg" ]; then
    start=$(date +%s)
    timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || { echo "creating the wine prefix $prefix failed or took over 300 s" >&2; return 1; }
    # wineboot returns before the new prefix has settled (its last processes still write the
    # registry); a GUI program started then fails at once. Wait until every wine process ended.
    timeout 120 /usr/lib/wine/wineserver -w || { echo "the new wine prefix $prefix did not settle within 120 s" >&2; return 1; }
    # A crashing program ends with wine's report on stderr; no debugger is started, which would
    # wait with the crashed program (and the pipes of whoever started it) held open.
    "$wine" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
    timeout 60 /usr/lib/wine/wineserver -w || true
    echo "wine prefix ready in $(( $(date +%s) - start )) s: $prefix"
  fi
  # The winelib Firebird client of the tests (Linux libfbclient behind Windows entry points): wine
  # loads it from here wherever its placeholder fbclient.dll is found. Set only after wineboot,
  # which puts a placeholder of every builtin in WINEDLLPATH into system32, where every program
  # would find it.
  export WINEDLLPATH=$build/wine-fbclient
}

; Tamblin installer, built by scripts/package-windows.sh:
;   makensis -DSTAGE=<folder with the program files> -DOUTFILE=<installer> -DVERSION=<text>
;            -DTARGET=<x86-unicode|amd64-unicode> tamblin.nsi
; The program keeps its INI files in its own folder, so it installs per user into a folder the
; user can write, without administrator rights.
Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel user

Name "Tamblin"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tamblin"
InstallDirRegKey HKCU "Software\Tamblin" "InstallDir"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamblin"

Section "Tamblin"
  SetOutPath "$INSTDIR"
  File /r /x SETTINGS.INI /x FIRM_SETTINGS.INI "${STAGE}/*"
  ; The firm and program settings are the user's once installed: an update keeps them.
  SetOverwrite off
  File "${STAGE}/SETTINGS.INI"
  File "${STAGE}/FIRM_SETTINGS.INI"
  SetOverwrite on

  CreateShortcut "$SMPROGRAMS\Tamblin.lnk" "$INSTDIR\tamblin.exe" "" "$INSTDIR\logo.ico" 0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\Tamblin" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tamblin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\logo.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Tamblin.lnk"
  Delete "$DESKTOP\Tamblin.lnk"
  ; Only what the program and its installer put into the folder; the folder itself goes when
  ; nothing else is left in it.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\SETTINGS.INI"
  Delete "$INSTDIR\FIRM_SETTINGS.INI"
  RMDir /r "$INSTDIR\GQtmp"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Tamblin"
SectionEnd

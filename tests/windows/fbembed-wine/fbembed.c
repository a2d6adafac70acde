/* M.E.Doc's embedded engine for the Windows tests under wine: the winelib client of
 * ../fbclient-wine under the name fbembed.dll, which also opens local database files. Debian's
 * libfbclient.so.2 opens a bare path with its embedded engine (Engine12) in this process, under
 * the run's FIREBIRD_LOCK, as isql-fb does; so a database named by a Windows path ("C:\...\Zvit.fdb",
 * in the ANSI code page as the driver passes it) is handed on under its Linux path. Names with a
 * server ("host:path", "host/port:path", "\\host\path") pass unchanged. Never shipped. */
#include <windef.h>
#include <winbase.h>
#include <winnls.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

/* wine's own: the Linux path of a Windows one (allocated on the process heap), or NULL. */
extern char *CDECL wine_get_unix_file_name(const WCHAR *dosName);

/* A drive letter, or no colon at all (a path relative to the current folder): a local file. */
static int is_local_name(const char *name, size_t length)
{
    if (length >= 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/'))
        return 0;
    if (length >= 3 && isalpha((unsigned char)name[0]) && name[1] == ':' && (name[2] == '\\' || name[2] == '/'))
        return 1;
    return length > 0 && !memchr(name, ':', length);
}

/* wine names a drive's files through its link in dosdevices ("/.../dosdevices/c:/..."), and the
 * client takes a name with a colon for "host:path": the folder's links are resolved. The file
 * itself may not exist yet (CREATE DATABASE). */
static char *resolved(const char *path)
{
    const char *slash = strrchr(path, '/');
    char *folder, *real, *result;
    if (!slash || slash == path)
        return strdup(path);
    folder = strndup(path, (size_t)(slash - path));
    real = folder ? realpath(folder, NULL) : NULL;
    free(folder);
    if (!real)
        return strdup(path);
    result = malloc(strlen(real) + strlen(slash) + 1);
    if (result) {
        strcpy(result, real);
        strcat(result, slash);
    }
    free(real);
    return result;
}

/* The Linux path of a local database name (malloc'ed), or NULL to leave the name as it is. */
static char *local_database_name(const char *name, size_t length)
{
    WCHAR *wide;
    char *unixName, *copy = NULL;
    int count;
    if (!is_local_name(name, length))
        return NULL;
    count = MultiByteToWideChar(CP_ACP, 0, name, (int)length, NULL, 0);
    if (count <= 0 || !(wide = malloc((count + 1) * sizeof(WCHAR))))
        return NULL;
    MultiByteToWideChar(CP_ACP, 0, name, (int)length, wide, count);
    wide[count] = 0;
    unixName = wine_get_unix_file_name(wide);
    free(wide);
    if (unixName) {
        copy = resolved(unixName);
        HeapFree(GetProcessHeap(), 0, unixName);
    }
    return copy;
}

/* CREATE DATABASE '<file>' ...: the same statement with the file's Linux path. */
static char *local_create_statement(const char *sql, size_t length)
{
    const char *open = memchr(sql, '\'', length), *close;
    char *name, *statement;
    size_t size;
    if (!open || !(close = memchr(open + 1, '\'', length - (size_t)(open + 1 - sql))))
        return NULL;
    if (!(name = local_database_name(open + 1, (size_t)(close - open - 1))))
        return NULL;
    size = (size_t)(open + 1 - sql) + strlen(name) + (length - (size_t)(close - sql)) + 1;
    statement = malloc(size);
    if (statement) {
        memcpy(statement, sql, (size_t)(open + 1 - sql));
        strcpy(statement + (open + 1 - sql), name);
        memcpy(statement + (open + 1 - sql) + strlen(name), close, length - (size_t)(close - sql));
        statement[size - 1] = 0;
    }
    free(name);
    return statement;
}

#define LOCAL_DATABASE_NAME local_database_name
#include "../fbclient-wine/fbclient.c"

/* A Firebird client for the Windows tests under wine: a winelib DLL whose exports take the
 * Windows calling convention and hand every call to Debian's libfbclient.so.2, so that the
 * Windows build reaches the test run's Firebird server. Never shipped: on a user's machine the
 * client library is M.E.Doc's own.
 *
 * ibase.h is not included: under winegcc it would declare the Linux entry points with the
 * Windows convention. The types below have the sizes both sides use on 64 bits (handles are
 * unsigned int, ISC_STATUS is pointer-sized, ISC_LONG is 4 bytes), so values pass unchanged. */
#include <windef.h>
#include <winbase.h>

#include <dlfcn.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef intptr_t status_t;
typedef unsigned int handle_t;
typedef int long_t;

static void *library(void)
{
    static void *handle;
    if (!handle)
        handle = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

/* A missing library or entry point is an error in the status vector, as a client gives it. */
static void *entry(const char *name)
{
    void *lib = library();
    void *fn = lib ? dlsym(lib, name) : NULL;
    if (!fn)
        fprintf(stderr, "fbclient (wine test client): %s not found in libfbclient.so.2: %s\n", name, dlerror());
    return fn;
}

#define isc_arg_gds 1
#define isc_arg_end 0
#define isc_unavailable 335544375 /* "unavailable database" */

static status_t unavailable(status_t *status)
{
    status[0] = isc_arg_gds;
    status[1] = isc_unavailable;
    status[2] = isc_arg_end;
    return isc_unavailable;
}

/* One forwarder per entry point: FORWARD(name, argument list, call list). */
#define FORWARD_STATUS(name, params, args)                                                          \
    status_t WINAPI fwd_##name params                                                               \
    {                                                                                               \
        static status_t (*fn) params;                                                               \
        if (!fn)                                                                                    \
            fn = (status_t(*) params)entry(#name);                                                  \
        return fn ? fn args : unavailable(status);                                                  \
    }

FORWARD_STATUS(isc_array_get_slice,
               (status_t *status, handle_t *db, handle_t *tr, void *id, const void *desc, void *slice, long_t *length),
               (status, db, tr, id, desc, slice, length))
FORWARD_STATUS(isc_array_lookup_bounds,
               (status_t *status, handle_t *db, handle_t *tr, const char *table, const char *column, void *desc),
               (status, db, tr, table, column, desc))
FORWARD_STATUS(isc_array_put_slice,
               (status_t *status, handle_t *db, handle_t *tr, void *id, const void *desc, void *slice, long_t *length),
               (status, db, tr, id, desc, slice, length))
#ifdef LOCAL_DATABASE_NAME
/* A database named by a Windows file path is opened by the engine under its Linux path. */
status_t WINAPI fwd_isc_attach_database(status_t *status, short nameLength, const char *name, handle_t *db,
                                        short dpbLength, const char *dpb)
{
    static status_t (*fn)(status_t *, short, const char *, handle_t *, short, const char *);
    char *local;
    status_t result;
    if (!fn)
        fn = (status_t(*)(status_t *, short, const char *, handle_t *, short, const char *))entry("isc_attach_database");
    if (!fn)
        return unavailable(status);
    local = LOCAL_DATABASE_NAME(name, nameLength > 0 ? (size_t)nameLength : strlen(name));
    result = local ? fn(status, 0, local, db, dpbLength, dpb) : fn(status, nameLength, name, db, dpbLength, dpb);
    free(local);
    return result;
}
#else
FORWARD_STATUS(isc_attach_database,
               (status_t *status, short nameLength, const char *name, handle_t *db, short dpbLength, const char *dpb),
               (status, nameLength, name, db, dpbLength, dpb))
#endif
FORWARD_STATUS(isc_cancel_events, (status_t *status, handle_t *db, long_t *id), (status, db, id))
FORWARD_STATUS(isc_close_blob, (status_t *status, handle_t *blob), (status, blob))
FORWARD_STATUS(isc_commit_transaction, (status_t *status, handle_t *tr), (status, tr))
FORWARD_STATUS(isc_create_blob2,
               (status_t *status, handle_t *db, handle_t *tr, handle_t *blob, void *id, short bpbLength, const char *bpb),
               (status, db, tr, blob, id, bpbLength, bpb))
FORWARD_STATUS(isc_database_info,
               (status_t *status, handle_t *db, short itemsLength, const char *items, short bufferLength, char *buffer),
               (status, db, itemsLength, items, bufferLength, buffer))
FORWARD_STATUS(isc_detach_database, (status_t *status, handle_t *db), (status, db))
FORWARD_STATUS(isc_dsql_allocate_statement, (status_t *status, handle_t *db, handle_t *stmt), (status, db, stmt))
FORWARD_STATUS(isc_dsql_describe, (status_t *status, handle_t *stmt, unsigned short dialect, void *sqlda),
               (status, stmt, dialect, sqlda))
FORWARD_STATUS(isc_dsql_describe_bind, (status_t *status, handle_t *stmt, unsigned short dialect, void *sqlda),
               (status, stmt, dialect, sqlda))
FORWARD_STATUS(isc_dsql_execute,
               (status_t *status, handle_t *tr, handle_t *stmt, unsigned short dialect, const void *sqlda),
               (status, tr, stmt, dialect, sqlda))
FORWARD_STATUS(isc_dsql_execute2,
               (status_t *status, handle_t *tr, handle_t *stmt, unsigned short dialect, const void *in, const void *out),
               (status, tr, stmt, dialect, in, out))
#ifdef LOCAL_DATABASE_NAME
/* Without a database handle the statement is CREATE DATABASE, which names its file in quotes. */
status_t WINAPI fwd_isc_dsql_execute_immediate(status_t *status, handle_t *db, handle_t *tr, unsigned short length,
                                               const char *sql, unsigned short dialect, const void *sqlda)
{
    static status_t (*fn)(status_t *, handle_t *, handle_t *, unsigned short, const char *, unsigned short,
                          const void *);
    char *statement = NULL;
    status_t result;
    if (!fn)
        fn = (status_t(*)(status_t *, handle_t *, handle_t *, unsigned short, const char *, unsigned short,
                          const void *))entry("isc_dsql_execute_immediate");
    if (!fn)
        return unavailable(status);
    if (db && !*db)
        statement = local_create_statement(sql, length ? (size_t)length : strlen(sql));
    result = statement ? fn(status, db, tr, 0, statement, dialect, sqlda) : fn(status, db, tr, length, sql, dialect, sqlda);
    free(statement);
    return result;
}
#else
FORWARD_STATUS(isc_dsql_execute_immediate,
               (status_t *status, handle_t *db, handle_t *tr, unsigned short length, const char *sql,
                unsigned short dialect, const void *sqlda),
               (status, db, tr, length, sql, dialect, sqlda))
#endif
FORWARD_STATUS(isc_dsql_fetch, (status_t *status, handle_t *stmt, unsigned short dialect, const void *sqlda),
               (status, stmt, dialect, sqlda))
FORWARD_STATUS(isc_dsql_free_statement, (status_t *status, handle_t *stmt, unsigned short option),
               (status, stmt, option))
FORWARD_STATUS(isc_dsql_prepare,
               (status_t *status, handle_t *tr, handle_t *stmt, unsigned short length, const char *sql,
                unsigned short dialect, void *sqlda),
               (status, tr, stmt, length, sql, dialect, sqlda))
FORWARD_STATUS(isc_dsql_sql_info,
               (status_t *status, handle_t *stmt, short itemsLength, const char *items, short bufferLength, char *buffer),
               (status, stmt, itemsLength, items, bufferLength, buffer))
FORWARD_STATUS(isc_get_segment,
               (status_t *status, handle_t *blob, unsigned short *actual, unsigned short length, char *buffer),
               (status, blob, actual, length, buffer))
FORWARD_STATUS(isc_open_blob2,
               (status_t *status, handle_t *db, handle_t *tr, handle_t *blob, void *id, unsigned short bpbLength,
                const unsigned char *bpb),
               (status, db, tr, blob, id, bpbLength, bpb))
FORWARD_STATUS(isc_put_segment, (status_t *status, handle_t *blob, unsigned short length, const char *buffer),
               (status, blob, length, buffer))
FORWARD_STATUS(isc_rollback_transaction, (status_t *status, handle_t *tr), (status, tr))

long_t WINAPI fwd_fb_interpret(char *buffer, unsigned int length, const status_t **status)
{
    static long_t (*fn)(char *, unsigned int, const status_t **);
    if (!fn)
        fn = (long_t(*)(char *, unsigned int, const status_t **))entry("fb_interpret");
    if (!fn) {
        snprintf(buffer, length, "libfbclient.so.2 could not be loaded");
        return 0;
    }
    return fn(buffer, length, status);
}

long_t WINAPI fwd_isc_sqlcode(const status_t *status)
{
    static long_t (*fn)(const status_t *);
    if (!fn)
        fn = (long_t(*)(const status_t *))entry("isc_sqlcode");
    return fn ? fn(status) : -904;
}

long_t WINAPI fwd_isc_vax_integer(const char *bytes, short length)
{
    static long_t (*fn)(const char *, short);
    if (!fn)
        fn = (long_t(*)(const char *, short))entry("isc_vax_integer");
    return fn ? fn(bytes, length) : 0;
}

void WINAPI fwd_isc_event_counts(unsigned int *counts, short length, unsigned char *before, const unsigned char *after)
{
    static void (*fn)(unsigned int *, short, unsigned char *, const unsigned char *);
    if (!fn)
        fn = (void (*)(unsigned int *, short, unsigned char *, const unsigned char *))entry("isc_event_counts");
    if (fn)
        fn(counts, length, before, after);
}

/* Event notification would call back from a Linux thread into Windows code; the program
 * subscribes to no events, so they are refused instead of forwarded. */
long_t WINAPIV fwd_isc_event_block(unsigned char **events, unsigned char **results, unsigned short count, ...)
{
    (void)count;
    *events = NULL;
    *results = NULL;
    return 0;
}

status_t WINAPI fwd_isc_que_events(status_t *status, handle_t *db, long_t *id, short length,
                                   const unsigned char *events, void *callback, void *argument)
{
    (void)db; (void)id; (void)length; (void)events; (void)callback; (void)argument;
    return unavailable(status);
}

/* The variable list holds, per database: its handle's address, the length of its parameter
 * block and the block; the client's isc_start_multiple takes the same as an array. */
struct transaction_entry
{
    handle_t *db;
    int tpbLength;
    const char *tpb;
};

status_t WINAPIV fwd_isc_start_transaction(status_t *status, handle_t *tr, short count, ...)
{
    static status_t (*fn)(status_t *, handle_t *, short, void *);
    struct transaction_entry entries[16];
    __ms_va_list args;
    short i;
    if (!fn)
        fn = (status_t(*)(status_t *, handle_t *, short, void *))entry("isc_start_multiple");
    if (!fn || count < 1 || count > 16)
        return unavailable(status);
    __ms_va_start(args, count);
    for (i = 0; i < count; ++i) {
        entries[i].db = va_arg(args, handle_t *);
        entries[i].tpbLength = va_arg(args, int);
        entries[i].tpb = va_arg(args, const char *);
    }
    __ms_va_end(args);
    return fn(status, tr, count, entries);
}

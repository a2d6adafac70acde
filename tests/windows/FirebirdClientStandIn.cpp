// A stand-in for the Firebird client library, built as fbembed.dll / fbclient.dll / gds32.dll for
// the tests: every entry point Qt's Firebird driver imports, each failing with an error status
// whose text names the file it was loaded from. It shows which library a program loads, and how
// a failing client is reported, where no Windows Firebird exists.

#include <ibase.h>
#include <windows.h>

#include <cstdio>

namespace {

constexpr ISC_STATUS unavailable = 335544375; // "unavailable database"

ISC_STATUS fail(ISC_STATUS *status)
{
    if (status) {
        status[0] = isc_arg_gds;
        status[1] = unavailable;
        status[2] = isc_arg_end;
    }
    return unavailable;
}

// In UTF-8, as the driver reads the client's messages.
void modulePath(char *buffer, int size)
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&fail), &self);
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || WideCharToMultiByte(CP_UTF8, 0, path, int(length) + 1, buffer, size, nullptr, nullptr) == 0)
        buffer[0] = '\0';
}

} // namespace

extern "C" {

ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR *buffer, unsigned int size, const ISC_STATUS **status)
{
    if (!status || !*status || (*status)[0] != isc_arg_gds || (*status)[1] == 0 || size == 0)
        return 0;
    char path[4 * MAX_PATH] = {};
    modulePath(path, int(sizeof path));
    const int written = std::snprintf(buffer, size, "stand-in Firebird client %s: no database engine here", path);
    *status += 2;
    if (written < 0)
        return 0;
    return written < int(size) ? ISC_LONG(written) : ISC_LONG(size - 1);
}

ISC_LONG ISC_EXPORT isc_sqlcode(const ISC_STATUS *)
{
    return -904;
}

ISC_LONG ISC_EXPORT isc_vax_integer(const ISC_SCHAR *bytes, short length)
{
    ISC_LONG value = 0;
    for (short i = 0; i < length && i < 4; ++i)
        value |= ISC_LONG(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS *s, short, const ISC_SCHAR *, isc_db_handle *, short, const ISC_SCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS *s, isc_db_handle *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_database_info(ISC_STATUS *s, isc_db_handle *, short, const ISC_SCHAR *, short, ISC_SCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *s, isc_tr_handle *, short, ...) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS *s, isc_tr_handle *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS *s, isc_tr_handle *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS *s, isc_db_handle *, isc_stmt_handle *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS *s, isc_tr_handle *, isc_stmt_handle *, unsigned short, const ISC_SCHAR *, unsigned short, XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS *s, isc_stmt_handle *, unsigned short, XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS *s, isc_stmt_handle *, unsigned short, XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS *s, isc_tr_handle *, isc_stmt_handle *, unsigned short, const XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS *s, isc_tr_handle *, isc_stmt_handle *, unsigned short, const XSQLDA *, const XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS *s, isc_db_handle *, isc_tr_handle *, unsigned short, const ISC_SCHAR *, unsigned short, const XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS *s, isc_stmt_handle *, unsigned short, const XSQLDA *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS *s, isc_stmt_handle *, unsigned short) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_dsql_sql_info(ISC_STATUS *s, isc_stmt_handle *, short, const ISC_SCHAR *, short, ISC_SCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS *s, isc_db_handle *, isc_tr_handle *, isc_blob_handle *, ISC_QUAD *, short, const ISC_SCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS *s, isc_db_handle *, isc_tr_handle *, isc_blob_handle *, ISC_QUAD *, ISC_USHORT, const ISC_UCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS *s, isc_blob_handle *, unsigned short *, unsigned short, ISC_SCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_put_segment(ISC_STATUS *s, isc_blob_handle *, unsigned short, const ISC_SCHAR *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS *s, isc_blob_handle *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_array_lookup_bounds(ISC_STATUS *s, isc_db_handle *, isc_tr_handle *, const ISC_SCHAR *, const ISC_SCHAR *, ISC_ARRAY_DESC *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_array_get_slice(ISC_STATUS *s, isc_db_handle *, isc_tr_handle *, ISC_QUAD *, const ISC_ARRAY_DESC *, void *, ISC_LONG *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_array_put_slice(ISC_STATUS *s, isc_db_handle *, isc_tr_handle *, ISC_QUAD *, const ISC_ARRAY_DESC *, void *, ISC_LONG *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_que_events(ISC_STATUS *s, isc_db_handle *, ISC_LONG *, short, const ISC_UCHAR *, ISC_EVENT_CALLBACK, void *) { return fail(s); }
ISC_STATUS ISC_EXPORT isc_cancel_events(ISC_STATUS *s, isc_db_handle *, ISC_LONG *) { return fail(s); }
ISC_LONG ISC_EXPORT_VARARG isc_event_block(ISC_UCHAR **, ISC_UCHAR **, ISC_USHORT, ...) { return 0; }
void ISC_EXPORT isc_event_counts(ISC_ULONG *counts, short, ISC_UCHAR *, const ISC_UCHAR *)
{
    if (counts)
        counts[0] = 0;
}

} // extern "C"

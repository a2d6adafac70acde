// Stand-in for 1C:Enterprise's automation objects: an in-process COM server (built with
// mingw-w64, run under wine here) that serves the ProgIDs and the members Tamblin's scripts use.
// Its data comes from a text file; every connection and every write goes to a journal file.
//
// Data file (UTF-8, one record per line, fields separated by tabs, "\n" in a value is a line
// break):
//   login <user> <password>          accepted login (several lines allowed)
//   path <base folder>               accepted file base / 7.7 base folder
//   server <server> <base>           accepted server base
//   collections <name> ...           8.x document collections that exist without documents
//   cp <attr>=<value> ...            a counterparty (ЕДРПОУ / КодПоЕДРПОУ, names, ИНН ...)
//   doc <collection> <attr>=<value>  a document; Контрагент=<ЕДРПОУ> links the counterparty;
//                                    attributes named Дата* are dates (dd.mm.yyyy[ hh:mm:ss]);
//                                    a period selects by ДатаДок (7.7) or Дата (8.x)
//   hang <member>                    a 1C that stops answering: a call of that member never
//                                    returns (for up to 300 s); meanwhile it appends a line to
//                                    <data file>.hang every 100 ms, so that a test sees whether
//                                    the process that called it still runs
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Attrs = std::vector<std::pair<std::wstring, std::wstring>>;

struct Record
{
    std::wstring collection;
    Attrs attrs;
};

struct Data
{
    std::vector<std::pair<std::wstring, std::wstring>> logins;
    std::vector<std::wstring> paths;
    std::vector<std::pair<std::wstring, std::wstring>> servers;
    std::vector<std::wstring> collections;
    std::vector<Record> counterparties;
    std::vector<Record> documents;
    std::wstring journalPath;
    std::wstring hangMember;
    std::wstring heartbeatPath;
};

HMODULE g_module = nullptr;
LONG g_locks = 0;
// Objects alive in callers: the DLL may be unloaded only when none is left.
LONG g_objects = 0;

bool sameName(const std::wstring &a, const std::wstring &b)
{
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(), int(b.size()))
        == CSTR_EQUAL;
}

const std::wstring *attr(const Attrs &attrs, const std::wstring &name)
{
    for (const auto &kv : attrs)
        if (sameName(kv.first, name))
            return &kv.second;
    return nullptr;
}

std::wstring fromUtf8(const std::string &s)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::string toUtf8(const std::wstring &w)
{
    if (w.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring moduleFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_module, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::vector<std::wstring> splitTabs(const std::wstring &line)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find(L'\t', start);
        parts.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos)
            return parts;
        start = tab + 1;
    }
}

std::wstring unescape(std::wstring v)
{
    for (size_t i = v.find(L"\\n"); i != std::wstring::npos; i = v.find(L"\\n", i + 1))
        v.replace(i, 2, L"\n");
    return v;
}

Attrs parseAttrs(const std::vector<std::wstring> &parts, size_t from)
{
    Attrs attrs;
    for (size_t i = from; i < parts.size(); ++i) {
        size_t eq = parts[i].find(L'=');
        if (eq != std::wstring::npos)
            attrs.emplace_back(parts[i].substr(0, eq), unescape(parts[i].substr(eq + 1)));
    }
    return attrs;
}

// The data file as it is now.
Data loadData()
{
    Data d;
    wchar_t env[MAX_PATH] = {};
    std::wstring file = GetEnvironmentVariableW(L"TAMBLIN_ONEC_DATA", env, MAX_PATH) ? std::wstring(env)
                                                                                   : moduleFolder() + L"onec-data.txt";
    d.journalPath = file + L".journal";
    d.heartbeatPath = file + L".hang";
    FILE *f = _wfopen(file.c_str(), L"rb");
    if (!f)
        return d;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    fclose(f);
    std::wstring all = fromUtf8(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(L'\n', start);
        std::wstring line = all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end == std::wstring::npos ? all.size() : end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.empty() || line[0] == L'#')
            continue;
        auto p = splitTabs(line);
        if (p[0] == L"login" && p.size() >= 3)
            d.logins.emplace_back(p[1], p[2]);
        else if (p[0] == L"path" && p.size() >= 2)
            d.paths.push_back(p[1]);
        else if (p[0] == L"server" && p.size() >= 3)
            d.servers.emplace_back(p[1], p[2]);
        else if (p[0] == L"hang" && p.size() >= 2)
            d.hangMember = p[1];
        else if (p[0] == L"collections")
            d.collections.insert(d.collections.end(), p.begin() + 1, p.end());
        else if (p[0] == L"cp")
            d.counterparties.push_back({L"", parseAttrs(p, 1)});
        else if (p[0] == L"doc" && p.size() >= 2) {
            d.documents.push_back({p[1], parseAttrs(p, 2)});
            d.collections.push_back(p[1]);
        }
    }
    return d;
}

std::unique_ptr<Data> g_data;

Data &data()
{
    if (!g_data)
        g_data = std::make_unique<Data>(loadData());
    return *g_data;
}

// A new connection reads the file again, as a new session of a base sees its current state
// (the stand-in stays loaded in a process that hosts the Script Control). Objects point into
// the data, so it is kept while any is alive.
void refreshData()
{
    if (g_objects == 0)
        g_data.reset();
}

void journal(const std::wstring &line)
{
    FILE *f = _wfopen(data().journalPath.c_str(), L"ab");
    if (!f)
        return;
    std::string s = toUtf8(line) + "\n";
    fwrite(s.data(), 1, s.size(), f);
    fclose(f);
}

// A call of the member the data names under "hang" does not return: it beats the heartbeat file
// until the process is ended (or 300 s have passed, so a stray stand-in ends by itself).
void hangIfAsked(const std::wstring &member)
{
    if (data().hangMember.empty() || !sameName(member, data().hangMember))
        return;
    journal(L"hang\t" + member);
    for (int beat = 0; beat < 3000; ++beat) {
        if (FILE *f = _wfopen(data().heartbeatPath.c_str(), L"ab")) {
            fputs("beat\n", f);
            fclose(f);
        }
        Sleep(100);
    }
}

// Dates as dd.mm.yyyy[ hh:mm:ss]; 0 when the text is not one.
DATE parseDate(const std::wstring &text)
{
    SYSTEMTIME st = {};
    int d = 0, m = 0, y = 0, hh = 0, mm = 0, ss = 0;
    int n = swscanf(text.c_str(), L"%d.%d.%d %d:%d:%d", &d, &m, &y, &hh, &mm, &ss);
    if (n < 3)
        return 0;
    st.wDay = WORD(d);
    st.wMonth = WORD(m);
    st.wYear = WORD(y);
    st.wHour = WORD(hh);
    st.wMinute = WORD(mm);
    st.wSecond = WORD(ss);
    DATE v = 0;
    return SystemTimeToVariantTime(&st, &v) ? v : 0;
}

// ---- IDispatch plumbing -------------------------------------------------------------------

std::vector<std::wstring> &names()
{
    static std::vector<std::wstring> n;
    return n;
}

DISPID internName(const std::wstring &name)
{
    auto &n = names();
    for (size_t i = 0; i < n.size(); ++i)
        if (sameName(n[i], name))
            return DISPID(i + 1);
    n.push_back(name);
    return DISPID(n.size());
}

// Arguments in call order, by-reference values followed.
struct Args
{
    std::vector<VARIANT *> v;
    size_t size() const { return v.size(); }
    VARIANT *at(size_t i) const
    {
        VARIANT *a = v[i];
        while (a->vt == (VT_BYREF | VT_VARIANT))
            a = a->pvarVal;
        return a;
    }
    std::wstring text(size_t i) const { return i < v.size() ? textOf(*at(i)) : std::wstring(); }
    static std::wstring textOf(const VARIANT &value)
    {
        VARIANT s;
        VariantInit(&s);
        if (FAILED(VariantChangeType(&s, const_cast<VARIANT *>(&value), 0, VT_BSTR)))
            return {};
        std::wstring r(s.bstrVal ? s.bstrVal : L"", s.bstrVal ? SysStringLen(s.bstrVal) : 0);
        VariantClear(&s);
        return r;
    }
    DATE date(size_t i) const
    {
        if (i >= v.size())
            return 0;
        if (at(i)->vt == VT_DATE)
            return at(i)->date;
        return parseDate(text(i));
    }
};

struct Failure
{
    HRESULT hr;
    std::wstring message;
};

[[noreturn]] void fail(const std::wstring &message)
{
    throw Failure{DISP_E_EXCEPTION, message};
}

[[noreturn]] void noMember()
{
    throw Failure{DISP_E_MEMBERNOTFOUND, L""};
}

// IUnknown of an object with one interface: counted references, deleted at zero.
template <class Interface>
class Unknown : public Interface
{
public:
    virtual ~Unknown() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
            *out = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG r = InterlockedDecrement(&m_refs);
        if (r == 0)
            delete this;
        return ULONG(r);
    }

private:
    LONG m_refs = 1;
};

class Object : public Unknown<IDispatch>
{
public:
    Object() { InterlockedIncrement(&g_objects); }
    ~Object() override { InterlockedDecrement(&g_objects); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *n, UINT count, LCID, DISPID *ids) override
    {
        for (UINT i = 0; i < count; ++i)
            ids[i] = internName(n[i]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *p, VARIANT *result,
                                     EXCEPINFO *info, UINT *) override
    {
        Args args;
        UINT named = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? p->cNamedArgs : 0;
        for (UINT i = p->cArgs; i > named; --i)
            args.v.push_back(&p->rgvarg[i - 1]);
        VARIANT value;
        VariantInit(&value);
        if (named)
            VariantCopyInd(&value, &p->rgvarg[0]);
        VARIANT out;
        VariantInit(&out);
        try {
            const std::wstring name = id == DISPID_VALUE ? std::wstring() : names().at(size_t(id - 1));
            hangIfAsked(name);
            if (named)
                put(name, value);
            else
                get(name, args, out);
        } catch (const Failure &f) {
            VariantClear(&value);
            VariantClear(&out);
            if (f.hr == DISP_E_EXCEPTION && info) {
                *info = EXCEPINFO{};
                info->scode = E_FAIL;
                info->bstrSource = SysAllocString(L"1C stand-in");
                info->bstrDescription = SysAllocString(f.message.c_str());
            }
            return f.hr;
        } catch (...) {
            return E_UNEXPECTED;
        }
        VariantClear(&value);
        if (result)
            *result = out;
        else
            VariantClear(&out);
        return S_OK;
    }

protected:
    // A member read or called: name empty for the default value.
    virtual void get(const std::wstring &name, const Args &args, VARIANT &out) = 0;
    virtual void put(const std::wstring &, const VARIANT &) { noMember(); }

    static void setText(VARIANT &out, const std::wstring &text)
    {
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    }
    static void setInt(VARIANT &out, long v)
    {
        out.vt = VT_I4;
        out.lVal = v;
    }
    static void setBool(VARIANT &out, bool v)
    {
        out.vt = VT_BOOL;
        out.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
    static void setObject(VARIANT &out, Object *o)
    {
        out.vt = VT_DISPATCH;
        out.pdispVal = o; // created with one reference, handed to the caller
    }
};

// A value with one member: the 7.7 kind of document (Идентификатор) or an 8.x enumeration.
class NamedValue : public Object
{
public:
    NamedValue(std::wstring member, std::wstring text) : m_member(std::move(member)), m_text(std::move(text))
    {
        live().insert(this);
    }
    ~NamedValue() override { live().erase(this); }
    const std::wstring &text() const { return m_text; }
    // The value behind a pointer a script handed back, when it is one of ours.
    static const NamedValue *find(IDispatch *d)
    {
        for (NamedValue *v : live())
            if (static_cast<IDispatch *>(v) == d)
                return v;
        return nullptr;
    }

protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (name.empty() || sameName(name, m_member))
            return setText(out, m_text);
        noMember();
    }

private:
    static std::set<NamedValue *> &live()
    {
        static std::set<NamedValue *> s;
        return s;
    }
    std::wstring m_member, m_text;
};

// A tabular part of an 8.x document: only its row count is read.
class TabularPart : public Object
{
public:
    explicit TabularPart(long rows) : m_rows(rows) {}

protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (sameName(name, L"Количество"))
            return setInt(out, m_rows);
        noMember();
    }

private:
    long m_rows;
};

// Attributes of a counterparty or a document, read-only.
class Item : public Object
{
public:
    explicit Item(const Attrs *attrs) : m_attrs(attrs) {}

protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (!m_attrs)
            fail(L"Объект не выбран");
        readAttr(*m_attrs, name, out);
    }

public:
    static void readAttr(const Attrs &attrs, const std::wstring &name, VARIANT &out)
    {
        if (sameName(name, L"Контрагент")) {
            const std::wstring *code = attr(attrs, L"Контрагент");
            for (const Record &c : data().counterparties) {
                const std::wstring *a = attr(c.attrs, L"ЕДРПОУ");
                const std::wstring *b = attr(c.attrs, L"КодПоЕДРПОУ");
                if (code && ((a && *a == *code) || (b && *b == *code)))
                    return setObject(out, new Item(&c.attrs));
            }
            fail(L"Контрагент не найден");
        }
        if (sameName(name, L"Услуги") || sameName(name, L"Товары")) {
            const std::wstring *rows = attr(attrs, name);
            return setObject(out, new TabularPart(rows ? _wtol(rows->c_str()) : 0));
        }
        if (sameName(name, L"ВидДокумента")) {
            const std::wstring *v = attr(attrs, name);
            return setObject(out, new NamedValue(L"Идентификатор", v ? *v : L""));
        }
        if (sameName(name, L"ВидОперации")) {
            const std::wstring *v = attr(attrs, name);
            return setObject(out, new NamedValue(L"", v ? *v : L""));
        }
        const std::wstring *v = attr(attrs, name);
        if (!v)
            noMember();
        if (name.rfind(L"Дата", 0) == 0 && parseDate(*v) != 0) {
            out.vt = VT_DATE;
            out.date = parseDate(*v);
            return;
        }
        setText(out, *v);
    }

private:
    const Attrs *m_attrs;
};

// Documents of a collection whose date (ДатаДок in 7.7, Дата in 8.x) lies in [from, to].
std::vector<const Record *> documentsBetween(const std::wstring &collection, const wchar_t *dateAttr, DATE from,
                                             DATE to)
{
    std::vector<const Record *> found;
    for (const Record &d : data().documents) {
        const std::wstring *date = attr(d.attrs, dateAttr);
        if (!sameName(d.collection, collection) || !date)
            continue;
        const DATE when = parseDate(*date);
        if (when >= from && when <= to)
            found.push_back(&d);
    }
    return found;
}

// A selection of documents walked with a "next" member; attributes read from the current one.
class DocumentCursor : public Object
{
public:
    DocumentCursor(std::vector<const Record *> docs, std::wstring next, bool numeric)
        : m_docs(std::move(docs)), m_next(std::move(next)), m_numeric(numeric) {}

protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (sameName(name, m_next)) {
            ++m_pos;
            const bool more = m_pos < m_docs.size();
            return m_numeric ? setInt(out, more ? 1 : 0) : setBool(out, more);
        }
        if (m_pos >= m_docs.size())
            fail(L"Документ не выбран");
        Item::readAttr(m_docs[m_pos]->attrs, name, out);
    }

    std::vector<const Record *> m_docs;
    std::wstring m_next;
    bool m_numeric;
    size_t m_pos = size_t(-1);
};

// 7.7: Документ.<вид> — ВыбратьДокументы(начало, конец), ПолучитьДокумент().
class Document77 : public DocumentCursor
{
public:
    explicit Document77(std::wstring kind) : DocumentCursor({}, L"ПолучитьДокумент", true), m_kind(std::move(kind)) {}

protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (sameName(name, L"ВыбратьДокументы")) {
            m_docs = documentsBetween(m_kind, L"ДатаДок", args.date(0), args.date(1) + 0.99999);
            m_pos = size_t(-1);
            return setInt(out, m_docs.empty() ? 0 : 1);
        }
        DocumentCursor::get(name, args, out);
    }

private:
    std::wstring m_kind;
};

const Record *findCounterparty(const std::wstring &attrName, const std::wstring &value)
{
    for (const Record &c : data().counterparties) {
        const std::wstring *v = attr(c.attrs, attrName);
        if (v && *v == value)
            return &c;
    }
    return nullptr;
}

void writeInn(const Record *c, const std::wstring &inn)
{
    const std::wstring *code = attr(c->attrs, L"ЕДРПОУ");
    if (!code)
        code = attr(c->attrs, L"КодПоЕДРПОУ");
    for (auto &kv : const_cast<Record *>(c)->attrs)
        if (sameName(kv.first, L"ИНН"))
            kv.second = inn;
    journal(L"write\t" + (code ? *code : L"") + L"\t" + inn);
}

// 7.7: Справочник.Контрагенты — НайтиПоРеквизиту, Выбран, ИНН, Записать.
class Catalog77 : public Object
{
protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (sameName(name, L"НайтиПоРеквизиту")) {
            m_found = findCounterparty(args.text(0), args.text(1));
            m_inn.clear();
            m_innSet = false;
            return setInt(out, m_found ? 1 : 0);
        }
        if (sameName(name, L"Выбран"))
            return setInt(out, m_found ? 1 : 0);
        if (!m_found)
            fail(L"Элемент справочника не выбран");
        if (sameName(name, L"Записать")) {
            if (m_innSet)
                writeInn(m_found, m_inn);
            return;
        }
        Item::readAttr(m_found->attrs, name, out);
    }
    void put(const std::wstring &name, const VARIANT &value) override
    {
        if (!m_found)
            fail(L"Элемент справочника не выбран");
        if (!sameName(name, L"ИНН"))
            noMember();
        m_inn = Args::textOf(value);
        m_innSet = true;
    }

private:
    const Record *m_found = nullptr;
    std::wstring m_inn;
    bool m_innSet = false;
};

class App77 : public Object
{
protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (sameName(name, L"RMTrade"))
            return setInt(out, 0);
        if (sameName(name, L"Initialize")) {
            // /d"<base>"  /n<user>  /p<password>
            const std::wstring cmd = args.text(1);
            std::wstring base, user, password;
            size_t d = cmd.find(L"/d\"");
            size_t dEnd = d == std::wstring::npos ? d : cmd.find(L'"', d + 3);
            size_t n = cmd.find(L"  /n");
            size_t p = cmd.find(L"  /p", n == std::wstring::npos ? 0 : n);
            if (dEnd != std::wstring::npos && n != std::wstring::npos && p != std::wstring::npos) {
                base = cmd.substr(d + 3, dEnd - d - 3);
                user = cmd.substr(n + 4, p - n - 4);
                password = cmd.substr(p + 4);
            }
            const bool ok = accepted(base, user, password);
            journal(L"connect\t7.7\t" + base + L"\t" + user + (ok ? L"\tok" : L"\trefused"));
            if (!ok)
                fail(L"Ошибка авторизации: неверное имя пользователя, пароль или каталог базы");
            m_ready = true;
            return setBool(out, true);
        }
        if (sameName(name, L"CreateObject")) {
            if (!m_ready)
                fail(L"Система не инициализирована");
            const std::wstring what = args.text(0);
            if (sameName(what, L"Справочник.Контрагенты"))
                return setObject(out, new Catalog77);
            if (what.rfind(L"Документ.", 0) == 0) {
                const std::wstring kind = what.substr(9);
                for (const std::wstring &c : data().collections)
                    if (sameName(c, kind))
                        return setObject(out, new Document77(kind));
            }
            fail(L"Неизвестный вид объекта: " + what);
        }
        noMember();
    }

public:
    static bool accepted(const std::wstring &base, const std::wstring &user, const std::wstring &password,
                         const std::wstring &server = {}, bool serverBase = false)
    {
        bool baseOk = false;
        if (serverBase) {
            for (const auto &s : data().servers)
                baseOk |= sameName(s.first, server) && sameName(s.second, base);
        } else {
            for (const std::wstring &p : data().paths)
                baseOk |= sameName(p, base);
        }
        bool loginOk = false;
        for (const auto &l : data().logins)
            loginOk |= sameName(l.first, user) && l.second == password;
        return baseOk && loginOk;
    }

private:
    bool m_ready = false;
};

// 8.x: Справочники.Контрагенты.НайтиПоРеквизиту → ссылка → ПолучитьОбъект → ИНН, Записать.
class CatalogObject8 : public Object
{
public:
    explicit CatalogObject8(const Record *c) : m_c(c) {}

protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (sameName(name, L"Записать")) {
            if (m_innSet)
                writeInn(m_c, m_inn);
            return;
        }
        Item::readAttr(m_c->attrs, name, out);
    }
    void put(const std::wstring &name, const VARIANT &value) override
    {
        if (!sameName(name, L"ИНН"))
            noMember();
        m_inn = Args::textOf(value);
        m_innSet = true;
    }

private:
    const Record *m_c;
    std::wstring m_inn;
    bool m_innSet = false;
};

class CatalogRef8 : public Object
{
public:
    explicit CatalogRef8(const Record *c) : m_c(c) {}

protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (sameName(name, L"ПолучитьОбъект")) {
            if (!m_c)
                fail(L"Объект не найден");
            return setObject(out, new CatalogObject8(m_c));
        }
        if (sameName(name, L"Пустая"))
            return setBool(out, !m_c);
        noMember();
    }

private:
    const Record *m_c;
};

class Counterparties8 : public Object
{
protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (sameName(name, L"НайтиПоРеквизиту"))
            return setObject(out, new CatalogRef8(findCounterparty(args.text(0), args.text(1))));
        noMember();
    }
};

class Catalogs8 : public Object
{
protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        if (sameName(name, L"Контрагенты"))
            return setObject(out, new Counterparties8);
        noMember();
    }
};

class Collection8 : public Object
{
public:
    explicit Collection8(std::wstring name) : m_name(std::move(name)) {}

protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (sameName(name, L"Выбрать"))
            return setObject(out, new DocumentCursor(documentsBetween(m_name, L"Дата", args.date(0), args.date(1)),
                                                     L"Следующий", false));
        noMember();
    }

private:
    std::wstring m_name;
};

class Documents8 : public Object
{
protected:
    void get(const std::wstring &name, const Args &, VARIANT &out) override
    {
        for (const std::wstring &c : data().collections)
            if (sameName(c, name))
                return setObject(out, new Collection8(c));
        noMember();
    }
};

// What a connected 8.x base answers; V8x.Application answers it itself once connected.
bool connect8(const std::wstring &text, const wchar_t *progId)
{
    // File="<path>"; Usr="<user>"; Pwd="<password>"  or  Srvr="<s>"; Ref="<b>"; Usr=...; Pwd=...
    auto field = [&](const wchar_t *key) {
        const std::wstring k = std::wstring(key) + L"=\"";
        size_t at = text.find(k);
        if (at == std::wstring::npos)
            return std::wstring();
        size_t from = at + k.size(), to = text.find(L'"', from);
        return text.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from);
    };
    const bool server = text.find(L"Srvr=") != std::wstring::npos;
    const bool ok = server ? App77::accepted(field(L"Ref"), field(L"Usr"), field(L"Pwd"), field(L"Srvr"), true)
                           : App77::accepted(field(L"File"), field(L"Usr"), field(L"Pwd"));
    journal(std::wstring(L"connect\t") + progId + L"\t" + (server ? field(L"Srvr") + L"/" + field(L"Ref") : field(L"File"))
            + L"\t" + field(L"Usr") + (ok ? L"\tok" : L"\trefused"));
    return ok;
}

bool base8Member(const std::wstring &name, const Args &args, VARIANT &out)
{
    if (sameName(name, L"Документы")) {
        out.vt = VT_DISPATCH;
        out.pdispVal = new Documents8;
        return true;
    }
    if (sameName(name, L"Справочники")) {
        out.vt = VT_DISPATCH;
        out.pdispVal = new Catalogs8;
        return true;
    }
    if (sameName(name, L"xmlString")) {
        VARIANT *v = args.size() ? args.at(0) : nullptr;
        std::wstring text;
        if (v && v->vt == VT_DISPATCH && v->pdispVal) {
            const NamedValue *nv = NamedValue::find(v->pdispVal);
            text = nv ? nv->text() : L"";
        } else {
            text = args.text(0);
        }
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocString(text.c_str());
        return true;
    }
    return false;
}

class Connection8 : public Object
{
protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (!base8Member(name, args, out))
            noMember();
    }
};

class ComConnector : public Object
{
public:
    explicit ComConnector(const wchar_t *progId) : m_progId(progId) {}

protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (sameName(name, L"Connect")) {
            if (!connect8(args.text(0), m_progId))
                fail(L"Ошибка соединения с информационной базой: неверное имя пользователя, пароль или база");
            return setObject(out, new Connection8);
        }
        noMember();
    }

private:
    const wchar_t *m_progId;
};

// V8x.Application: Connect connects the application itself and answers it; its default value
// is the outcome (True), so both "Con1 = Con.Connect(...)" and "set Con = cntr.Connect(...)"
// read on.
class Application8 : public Object
{
public:
    explicit Application8(const wchar_t *progId) : m_progId(progId) {}

protected:
    void get(const std::wstring &name, const Args &args, VARIANT &out) override
    {
        if (name.empty())
            return setBool(out, m_connected);
        if (sameName(name, L"Connect")) {
            if (!connect8(args.text(0), m_progId))
                fail(L"Ошибка соединения с информационной базой: неверное имя пользователя, пароль или база");
            m_connected = true;
            AddRef();
            return setObject(out, this);
        }
        if (!m_connected)
            fail(L"Информационная база не подключена");
        if (!base8Member(name, args, out))
            noMember();
    }

private:
    const wchar_t *m_progId;
    bool m_connected = false;
};

// ---- class objects and registration -----------------------------------------------------

struct ProgId
{
    const wchar_t *progId;
    CLSID clsid;
    Object *(*make)(const wchar_t *progId);
};

Object *make77(const wchar_t *) { return new App77; }
Object *makeConnector(const wchar_t *p) { return new ComConnector(p); }
Object *makeApplication(const wchar_t *p) { return new Application8(p); }

// Private CLSIDs of the stand-in, one per ProgID.
const ProgId kProgIds[] = {
    {L"V77.Application", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x77, 0x01}}, make77},
    {L"V77S.Application", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x77, 0x02}}, make77},
    {L"V77L.Application", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x77, 0x03}}, make77},
    {L"V82.COMConnector", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x82, 0x01}}, makeConnector},
    {L"V82.Application", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x82, 0x02}}, makeApplication},
    {L"V83.COMConnector", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x83, 0x01}}, makeConnector},
    {L"V83.Application", {0x5e1c0a01, 0x7a1b, 0x4c2d, {0x9e, 0x11, 0x2a, 0x10, 0x00, 0x00, 0x83, 0x02}}, makeApplication},
};

class Factory : public Unknown<IClassFactory>
{
public:
    explicit Factory(const ProgId &p) : m_p(p) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        refreshData();
        Object *o = m_p.make(m_p.progId);
        HRESULT hr = o->QueryInterface(riid, out);
        o->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        lock ? InterlockedIncrement(&g_locks) : InterlockedDecrement(&g_locks);
        return S_OK;
    }

private:
    const ProgId &m_p;
};

std::wstring clsidText(const CLSID &clsid)
{
    wchar_t buf[64] = {};
    StringFromGUID2(clsid, buf, 64);
    return buf;
}

bool setKey(const std::wstring &path, const wchar_t *valueName, const std::wstring &value)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                            DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

} // namespace

// Exported by name through onec-standin.def (no stdcall decoration in the 32-bit build).
extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void **out)
{
    for (const ProgId &p : kProgIds)
        if (IsEqualCLSID(clsid, p.clsid)) {
            Factory *f = new Factory(p);
            HRESULT hr = f->QueryInterface(riid, out);
            f->Release();
            return hr;
        }
    *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return g_locks == 0 && g_objects == 0 ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_module, path, MAX_PATH);
    for (const ProgId &p : kProgIds) {
        const std::wstring clsid = clsidText(p.clsid);
        if (!setKey(std::wstring(p.progId) + L"\\CLSID", nullptr, clsid)
            || !setKey(L"CLSID\\" + clsid, nullptr, std::wstring(L"1C stand-in ") + p.progId)
            || !setKey(L"CLSID\\" + clsid + L"\\ProgID", nullptr, p.progId)
            || !setKey(L"CLSID\\" + clsid + L"\\InprocServer32", nullptr, path)
            || !setKey(L"CLSID\\" + clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"))
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    for (const ProgId &p : kProgIds) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsidText(p.clsid)).c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, p.progId);
    }
    return S_OK;
}

} // extern "C"

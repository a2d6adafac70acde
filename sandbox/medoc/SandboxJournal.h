#pragma once

#include "sandbox/automation/AutomationServer.h"

#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// journal.jsonl in the installation folder: one JSON object per line, flushed line by line.
//   {"event":"start","args":[...]}                  command-line arguments
//   {"event":"login","user":name,"accepted":bool}   a start with -user, checked against medoc_user
//   {"event":"create","object":"ZApplication","handle":n}
//   {"event":"call","kind":"call"|"get"|"set","object":type,"handle":n,"member":name,
//    "args":[...],"result":value}                    "error":text instead of result on failure
//   {"event":"release","object":type,"handle":n}
//   {"event":"rejected","object":type,"member":name}  a call refused while busy (Windows)
//   {"event":"answer","query":code,"answer":code}  the tax service answered a query
//   {"event":"error","message":text}
//   {"event":"exit"}
// Values: texts, numbers, booleans, null; dates as "yyyy-MM-dd", date-times as ISO 8601;
// {"omitted":true}; {"byref":text} (the text as the server left it); objects as
// {"object":type,"handle":n}.
class SandboxJournal
{
public:
    bool open(const QString &path);
    void write(const QJsonObject &entry);
    void start(const QStringList &arguments);
    void record(const AutomationServer::Record &record);
    void exit();

    static QJsonValue toJson(const QVariant &value, quint64 handle = 0);

private:
    void writeLine(const QByteArray &line);

    QFile m_file;
};

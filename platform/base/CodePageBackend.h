#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The converters of the system the program runs on; CodePage.cpp falls back to its built-in
// Windows-1251 table when they answer nothing.
namespace CodePage::backend {

// The name of the system's ANSI code page.
QString systemName();
// Whether the system converts this code page in both directions.
bool exists(const QString &name);
// Nothing when the system has no converter for the name. Undefined bytes still decode;
// characters the code page lacks encode as "?".
std::optional<QString> decode(const QString &name, const QByteArray &bytes);
std::optional<QByteArray> encode(const QString &name, const QString &text);

}

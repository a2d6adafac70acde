#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// A cell's number format, for the formats whose display the program knows to the letter: the
// office's General, text ("@"), integers and fixed decimals with zero padding ("00000000",
// "0.00"), dates of day, month and year numbers, and booleans. Everything else is Unsupported and
// its sheets go to the office. Texts are those of the office in the Ukrainian locale it runs in:
// decimal comma, "." between the parts of a date, "ІСТИНА" and "БРЕХНЯ".
struct CellFormat
{
    enum class Kind { General, Text, Fixed, Date, Boolean, Unsupported };
    // One part of a date: 'd' day, 'D' two-digit day, 'm' month, 'M' two-digit month, 'y' two-digit
    // year, 'Y' four-digit year; 0 for literal text.
    struct DatePart
    {
        char part = 0;
        QString text;
        bool operator==(const DatePart &) const = default;
    };

    Kind kind = Kind::General;
    int decimals = 0;       // Fixed
    int integerDigits = 1;  // Fixed: zero padding on the left
    QList<DatePart> date;   // Date

    static CellFormat unsupported() { return CellFormat{Kind::Unsupported, 0, 0, {}}; }
    // An Office Open XML format code (numFmt formatCode), as the office reads it.
    static CellFormat fromExcelCode(const QString &code);
    // One of Excel's built-in format numbers; Unsupported for those not known to the letter.
    static CellFormat excelBuiltIn(int id);
};

// The displayed text of a number; nullopt when it cannot be given exactly (a format or a
// magnitude the office shows in a way this does not).
std::optional<QString> ShowNumber(double value, const CellFormat &format);
// The displayed text of a date in a Date format; nullopt for any other format.
std::optional<QString> ShowDate(QDate date, const CellFormat &format);
QString ShowBoolean(bool value);

// A number as the files write it (QString::toDouble's syntax); nullopt when it is none.
std::optional<double> ReadNumber(QStringView text);
// A yyyy-MM-dd date as Qt::ISODate reads it (invalid when it is no date).
QDate ReadIsoDate(QStringView text);

// The date of a spreadsheet serial number (days since 1899-12-30, the fraction a time of day);
// nullopt where the two offices' calendars part (before 1 March 1900) and out of range.
std::optional<QDate> DateOfSerial(double serial);

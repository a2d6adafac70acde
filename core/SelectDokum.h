#pragma once

#include <QList>
#include <QString>

// One document of a register as the selection window lists it: the counterparty and the
// document's number and date, all as the source delivers them.
struct TTSelectDokum
{
    QString Edrpou;
    QString Name;
    QString DocNumber;
    QString DocDate;

    bool operator==(const TTSelectDokum &) const = default;
};

// The documents of one register, in register order.
using TSelectDokum = QList<TTSelectDokum>;

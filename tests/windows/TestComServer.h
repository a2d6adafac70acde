#pragma once

#include <QString>

// A small COM server of our own, living in the test process: its class object is registered
// with CoRegisterClassObject and its ProgID in the current user's classes, so CLSIDFromProgID and
// CoCreateInstance find it the way they find any registered server. Its objects ("Probe") have:
//   Echo(x)              returns x as it came (text, integer, boolean, date, double)
//   KindOf(x)            the variant type number of x, or -1 for an omitted argument
//   Given(a, [b], [c])   how many of up to three arguments were not omitted
//   Fill(ref, text)      writes text into the by-reference text ref
//   Fail(message)        raises an exception whose description is the message
//   Child()              a new Probe object, whose Name is "child"
//   Name                 property, read and write
//   Shape(x)             every element of x as received: "s:text", "i:5", "d:2.5", "b:true",
//                        "date:2016-02-01 00:00:00", "empty"; a one-dimensional array "[a,b]",
//                        a two-dimensional one "2x3 from 1,1:(a,b,c)(d,e,f)" (rows first)
//   ByRefEcho(array)     the array back as a by-reference result
class TestComServer
{
public:
    static const QString progId;

    // Registers the class object and the ProgID; false with the reason in *error.
    bool start(QString *error);
    // Revokes the class object and removes the ProgID from the registry.
    void stop();

private:
    unsigned long m_cookie = 0;
    bool m_started = false;
};

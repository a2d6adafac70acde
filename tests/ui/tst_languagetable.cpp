#include "ui/LanguageTable.h"

#include <QSet>
#include <QTest>

class TestLanguageTable : public QObject
{
    Q_OBJECT

private:
    static int nonEmptyCount(const LanguageTable &t)
    {
        int n = 0;
        for (const auto &e : LanguageTable::entries())
            if (!(t.*(e.member)).isEmpty())
                ++n;
        return n;
    }

private slots:
    void everyMemberHasOneEntry()
    {
        const auto entries = LanguageTable::entries();
        QSet<QString> names;
        LanguageTable probe;
        for (const auto &e : entries) {
            names.insert(QString::fromLatin1(e.name));
            QVERIFY2(QByteArray(e.name).startsWith("lng"), e.name);
            QVERIFY2(qstrlen(e.uk) > 0 && qstrlen(e.ru) > 0, e.name);
            // Marking each member through its pointer proves the pointers are distinct.
            QVERIFY2((probe.*(e.member)).isEmpty(), e.name);
            probe.*(e.member) = QString::fromLatin1(e.name);
        }
        QCOMPARE(names.size(), qsizetype(entries.size()));
        // The struct holds nothing but the table's texts, so no member is left out of the table.
        QCOMPARE(sizeof(LanguageTable), entries.size() * sizeof(QString));
        QCOMPARE(probe.lngTitle, QStringLiteral("lngTitle"));
        QCOMPARE(probe.lngMonths, QStringLiteral("lngMonths"));
    }

    void loadSetsEveryEntry_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("russian");
        QTest::newRow("uk") << QStringLiteral("uk") << false;
        QTest::newRow("ru") << QStringLiteral("ru") << true;
    }

    void loadSetsEveryEntry()
    {
        QFETCH(QString, code);
        QFETCH(bool, russian);
        LanguageTable t;
        QCOMPARE(nonEmptyCount(t), 0);
        t.load(code);
        QCOMPARE(nonEmptyCount(t), int(LanguageTable::entries().size()));
        for (const auto &e : LanguageTable::entries())
            QCOMPARE((t.*(e.member)).toUtf8(), QByteArray(russian ? e.ru : e.uk));
    }

    void textsByteForByte_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("expected");

        QTest::newRow("uk title") << "uk" << "lngTitle" << "Tamblin";
        QTest::newRow("ru title") << "ru" << "lngTitle" << "Tamblin";
        QTest::newRow("uk tab") << "uk" << "lngTabQuery" << "Запит";
        QTest::newRow("ru tab") << "ru" << "lngTabQuery" << "Запрос";
        QTest::newRow("uk hint db file") << "uk" << "lngHintServerDbFile"
            << "Виберіть файл бази даних на сервері. \r\nНеобхідно вказати повний шлях, так як він "
               "\r\nрозташовується на сервері, наприклад \r\n\"C:\\Medoc\\db\\Zvit.fdb\". "
               "Двокрапка обов`язкова";
        QTest::newRow("ru hint db file") << "ru" << "lngHintServerDbFile"
            << "Укажите файл базы данных на сервере. \r\nНеобходимо указать полный путь, так как он "
               "\r\nрасполагается на сервере, например \r\n\"C:\\Medoc\\db\\Zvit.fdb\". "
               "Двоеточие обязательно";
        QTest::newRow("uk settings changed") << "uk" << "lngSettingsChanged"
            << "Дані налаштування були змінені.\r\n\r\nВи хочете вийти без збереження?";
        QTest::newRow("ru settings changed") << "ru" << "lngSettingsChanged"
            << "Данные настройки были изменены.\r\n\r\nВы хотите выйти без сохранения?";
        QTest::newRow("uk months") << "uk" << "lngMonths"
            << "Січень\r\nЛютий\r\nБерезень\r\nКвітень\r\nТравень\r\nЧервень\r\nЛипень\r\n"
               "Серпень\r\nВересень\r\nЖовтень\r\nЛистопад\r\nГрудень";
        QTest::newRow("ru months") << "ru" << "lngMonths"
            << "Январь\r\nФевраль\r\nМарт\r\nАпрель\r\nМай\r\nИюнь\r\nИюль\r\nАвгуст\r\n"
               "Сентябрь\r\nОктябрь\r\nНоябрь\r\nДекабрь";
        QTest::newRow("uk firm caption quote") << "uk" << "lngSettingsForFirm"
            << "Налаштування для підприємства \"";
        QTest::newRow("uk branch blanks") << "uk" << "lngBranchSeparator" << ", філія - ";
        QTest::newRow("ru branch blanks") << "ru" << "lngBranchSeparator" << ", филиал - ";
        QTest::newRow("uk infix") << "uk" << "lngFromInfix" << " з ";
        QTest::newRow("ru infix") << "ru" << "lngFromInfix" << " из ";
        QTest::newRow("ru period") << "ru" << "lngForPeriodFrom" << " за период с ";
        QTest::newRow("uk ports trailing") << "uk" << "lngOpenPortsOn" << "Відкриті порти на ";
        QTest::newRow("uk backtick") << "uk" << "lngConnectionEstablished" << "З`єднання встановлено.";
        QTest::newRow("uk start menu") << "uk" << "lngStartMenuShortcut"
            << "Створити іконку в меню \"Пуск\"";
        // Latin C in the Ukrainian text, Cyrillic in the Russian one, as given.
        QTest::newRow("uk close 1C") << "uk" << "lngClose1C"
            << "Для продовження роботи закрийте програму 1C.";
        QTest::newRow("ru close 1C") << "ru" << "lngClose1C"
            << QString::fromUtf8("Для продолжения работы закройте программу 1\xD0\xA1.");
        QTest::newRow("uk OK is Cyrillic") << "uk" << "lngOK" << QStringView(u"\u041E\u041A").toString();
        QTest::newRow("ru OK is Cyrillic") << "ru" << "lngOK" << QStringView(u"\u041E\u041A").toString();
        QTest::newRow("uk yes") << "uk" << "lngYes" << "Так";
        QTest::newRow("ru no") << "ru" << "lngNo" << "Нет";
        QTest::newRow("uk cancel") << "uk" << "lngCancel" << "Відмінити";
        QTest::newRow("uk close") << "uk" << "lngClose" << "Закрити";
        QTest::newRow("uk save as given") << "uk" << "lngSaveButton" << "Зберіги";
        QTest::newRow("uk select systems") << "uk" << "lngSelectFromSystems"
            << "Выбрати з систем 1С / M.E.Doc";
        QTest::newRow("ru annex2 in") << "ru" << "lngAnnex2Incoming" << "Д2 входящие налоговые накладные";
        QTest::newRow("uk hint server") << "uk" << "lngHintServer"
            << "Вкажіть сервер. Через дріб вкажіть порт, \r\nзазвичай 3050. Наприклад \"FBServer/3050\". "
               "У деяких \r\nвипадках необхідно в брандмауері сервера \r\nдодати виключення для "
               "використовуваного \r\nпорту - протоколи TCP і UDP, вхідні і вихідні.";
        QTest::newRow("ru stop scanning") << "ru" << "lngStopScanning" << "Остановить сканирование?";
    }

    void textsByteForByte()
    {
        QFETCH(QString, code);
        QFETCH(QString, member);
        QFETCH(QString, expected);
        LanguageTable t;
        t.load(code);
        const LanguageTable::Entry *found = nullptr;
        for (const auto &e : LanguageTable::entries())
            if (member == QLatin1String(e.name))
                found = &e;
        QVERIFY2(found, qPrintable(member));
        QCOMPARE((t.*(found->member)).toUtf8(), expected.toUtf8());
    }

    void otherCodesSetNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("RU") << QStringLiteral("RU");
        QTest::newRow("UK") << QStringLiteral("UK");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("empty") << QString();
        QTest::newRow("uk with blank") << QStringLiteral("uk ");
        QTest::newRow("ru-RU") << QStringLiteral("ru-RU");
    }

    void otherCodesSetNothing()
    {
        QFETCH(QString, code);
        LanguageTable fresh;
        fresh.load(code);
        QCOMPARE(nonEmptyCount(fresh), 0);
        QVERIFY(fresh.monthNames().isEmpty());

        // A table already loaded keeps its previous texts.
        LanguageTable loaded;
        loaded.load(QStringLiteral("ru"));
        loaded.load(code);
        QCOMPARE(nonEmptyCount(loaded), int(LanguageTable::entries().size()));
        QCOMPARE(loaded.lngYes, QStringLiteral("Да"));
    }

    void monthNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("sixth");
        QTest::addColumn<QString>("last");
        QTest::newRow("uk") << "uk" << "Січень" << "Червень" << "Грудень";
        QTest::newRow("ru") << "ru" << "Январь" << "Июнь" << "Декабрь";
    }

    void monthNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, first);
        QFETCH(QString, sixth);
        QFETCH(QString, last);
        LanguageTable t;
        t.load(code);
        const QStringList months = t.monthNames();
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.at(0), first);
        QCOMPARE(months.at(5), sixth);
        QCOMPARE(months.at(11), last);
        for (const QString &m : months) {
            QVERIFY(!m.isEmpty());
            QVERIFY(!m.contains(QLatin1Char('\r')) && !m.contains(QLatin1Char('\n')));
        }
    }
};

QTEST_APPLESS_MAIN(TestLanguageTable)
#include "tst_languagetable.moc"

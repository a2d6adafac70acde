#include "ui/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Qt's own file dialog speaks the program's language once its translation is loaded.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogSpeaksLanguage_data();
    void fileDialogSpeaksLanguage();
    void cleanup();

private:
    static QStringList dialogTexts(QFileDialog::AcceptMode mode);
};

QStringList TestQtTranslations::dialogTexts(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    QStringList texts;
    const QDialogButtonBox *box = dialog.findChild<QDialogButtonBox *>();
    if (!box)
        return texts;
    for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Open, QDialogButtonBox::Save, QDialogButtonBox::Cancel})
        if (const QPushButton *button = box->button(b))
            texts.append(button->text());
    if (const QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel")))
        texts.append(label->text());
    return texts;
}

void TestQtTranslations::cleanup()
{
    loadQtTranslations(QStringLiteral("en"));
}

void TestQtTranslations::fileDialogSpeaksLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("loaded");
    // The open (or save) button, cancel and the file name label.
    QTest::addColumn<QStringList>("texts");

    const auto open = int(QFileDialog::AcceptOpen);
    const auto save = int(QFileDialog::AcceptSave);
    QTest::newRow("Ukrainian, open") << "uk" << open << true << QStringList{"&Відкрити", "Скасувати", "&Ім'я файлу:"};
    QTest::newRow("Ukrainian, save") << "uk" << save << true << QStringList{"&Зберегти", "Скасувати", "&Ім'я файлу:"};
    QTest::newRow("Russian, open") << "ru" << open << true << QStringList{"&Открыть", "Отмена", "&Имя файла:"};
    QTest::newRow("language code with blanks and capitals") << " UK " << open << true
                                                            << QStringList{"&Відкрити", "Скасувати", "&Ім'я файлу:"};
    QTest::newRow("no translation: English") << "xx" << open << false << QStringList{"&Open", "Cancel", "File &name:"};
}

void TestQtTranslations::fileDialogSpeaksLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, mode);
    QFETCH(bool, loaded);
    QFETCH(QStringList, texts);

    // A translation loaded before is replaced, not stacked under the new one.
    QVERIFY(loadQtTranslations(QStringLiteral("ru")));
    QCOMPARE(loadQtTranslations(language), loaded);
    QCOMPARE(dialogTexts(QFileDialog::AcceptMode(mode)), texts);
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"

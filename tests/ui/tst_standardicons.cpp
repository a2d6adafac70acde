#include "ui/forms/StandardIcons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// The windows' standard pictures are the style's own, never the icon theme's: a theme folder
// without an icon cache costs a walk of thousands of file checks per picture at start-up.
class TestStandardIcons : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_themes;
    QStringList m_savedPaths;
    QString m_savedTheme;

    static QRgb centre(const QIcon &icon)
    {
        const QImage image = icon.pixmap(32, 32).toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

private slots:
    void initTestCase()
    {
        // A theme with a pure red "user-home" and "dialog-information", the names the style
        // asks the theme for these two pictures.
        const QString folder = m_themes.filePath(QStringLiteral("redtheme/32x32/places"));
        QVERIFY(QDir().mkpath(folder));
        QFile index(m_themes.filePath(QStringLiteral("redtheme/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=redtheme\nDirectories=32x32/places\n\n"
                    "[32x32/places]\nSize=32\nType=Fixed\n");
        index.close();
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        for (const char *name : {"user-home", "dialog-information"})
            QVERIFY(red.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
        m_savedPaths = QIcon::themeSearchPaths();
        m_savedTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({m_themes.path()});
        QIcon::setThemeName(QStringLiteral("redtheme"));
    }

    void cleanupTestCase()
    {
        QIcon::setThemeName(m_savedTheme);
        QIcon::setThemeSearchPaths(m_savedPaths);
    }

    void styleOwnPictureWhereTheThemeHasOne_data()
    {
        QTest::addColumn<int>("picture");
        QTest::newRow("home") << int(QStyle::SP_DirHomeIcon);
        QTest::newRow("information") << int(QStyle::SP_MessageBoxInformation);
    }

    void styleOwnPictureWhereTheThemeHasOne()
    {
        QFETCH(int, picture);
        const auto sp = QStyle::StandardPixmap(picture);
        // The style asked plainly takes the theme's picture...
        QCOMPARE(centre(QApplication::style()->standardIcon(sp)), QColor(Qt::red).rgb());
        // ...the program's pictures are the style's own.
        const QIcon own = cachedStandardIcon(sp);
        QVERIFY(!own.isNull());
        QVERIFY(centre(own) != QColor(Qt::red).rgb());
        // The theme is left as it was for everything else.
        QCOMPARE(QIcon::themeSearchPaths(), QStringList{m_themes.path()});
        QCOMPARE(centre(QIcon::fromTheme(QStringLiteral("user-home"))), QColor(Qt::red).rgb());
        // Made once: the same picture comes back.
        QCOMPARE(cachedStandardIcon(sp).cacheKey(), own.cacheKey());
    }

    void everyPictureOfTheWindowsExists()
    {
        for (const QStyle::StandardPixmap sp :
             {QStyle::SP_FileDialogContentsView, QStyle::SP_DirHomeIcon, QStyle::SP_MessageBoxInformation,
              QStyle::SP_DriveNetIcon, QStyle::SP_ComputerIcon, QStyle::SP_DirLinkIcon,
              QStyle::SP_MessageBoxQuestion, QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogNewFolder,
              QStyle::SP_DialogCancelButton, QStyle::SP_TrashIcon, QStyle::SP_DialogOpenButton,
              QStyle::SP_FileDialogListView, QStyle::SP_ArrowRight, QStyle::SP_BrowserReload,
              QStyle::SP_DialogSaveButton, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical})
            QVERIFY2(!cachedStandardIcon(sp).pixmap(16, 16).isNull(), qPrintable(QString::number(int(sp))));
    }
};

QTEST_MAIN(TestStandardIcons)
#include "tst_standardicons.moc"

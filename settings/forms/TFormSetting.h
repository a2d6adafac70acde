#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct SessionContext;

// The settings window: the database file, the database server and the automatic closing of
// M.E.Doc for the firm selected in the main window.
class TFormSetting : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignedWidth = 420;
    static constexpr int DesignedHeight = 253;
    // Remembered auto-close state after the first change of ChB1: matches neither state.
    static constexpr int AutoCloseChanged = 99;

    explicit TFormSetting(SessionContext &ctx, QWidget *parent = nullptr);

    // Whether this is a remote session; defaults to the desktop's answer.
    void setRemoteSessionProbe(std::function<bool()> probe);

    bool changed() const { return m_changed; }
    int rememberedAutoClose() const { return m_autoCloseMark; }

public slots:
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void defaul_set();
    void Edit1EditingDone();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ChB1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Kind { NetworkClient, Local, Station, Other };
    Kind installKind() const;
    void markChanged();
    void setNetworkHints();
    void createShortcut(int folderKind);

    SessionContext &m_ctx;
    QPushButton *m_button4;
    QPushButton *m_button5;
    QLabel *m_label1;
    QLineEdit *m_edit1;
    QToolButton *m_speedButton1;
    QLabel *m_label2;
    QLineEdit *m_edit2;
    QToolButton *m_speedButton2;
    QPushButton *m_button3;
    QCheckBox *m_chB1;
    QPushButton *m_button6;
    QPushButton *m_button2;
    QPushButton *m_button1;

    bool m_changed = false;
    int m_autoCloseMark = 0;
    bool m_edited = false;
    bool m_shown = false;
    std::function<bool()> m_remoteSession;
};

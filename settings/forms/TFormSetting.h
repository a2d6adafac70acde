#pragma once

#include "settings/MedocFacts.h"

#include <QDialog>

#include <functional>
#include <memory>

struct SessionContext;

namespace Ui {
class FormSetting;
}

// The settings window: the database file, the database server and the automatic closing of
// M.E.Doc for the firm selected in the main window. The layout is TFormSetting.ui.
class TFormSetting : public QDialog
{
    Q_OBJECT

public:
    // Remembered auto-close state after the first change of ChB1: matches neither state.
    static constexpr int AutoCloseChanged = 99;

    // medoc: what the window learns of M.E.Doc (the program gives MedocSettingsFacts).
    TFormSetting(SessionContext &ctx, const MedocFacts &medoc, QWidget *parent = nullptr);
    ~TFormSetting() override;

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
    MedocFacts::Kind installKind() const;
    bool remoteSession() const;
    void markChanged();
    void setNetworkHints();
    void createShortcut(int folderKind);

    SessionContext &m_ctx;
    const MedocFacts &m_medoc;
    std::unique_ptr<Ui::FormSetting> ui;

    bool m_changed = false;
    int m_autoCloseMark = 0;
    bool m_edited = false;
    bool m_shown = false;
    std::function<bool()> m_remoteSession;
};

#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class TFormScanPort;
struct SessionContext;

namespace Ui {
class FormInputPathFBBase;
}

// The server path window: the user confirms or corrects the database path as the server sees
// it and the Firebird port. It edits Medoc_baza and Medoc_server in memory only; storing them
// is the caller's business. The layout is TFormInputPathFBBase.ui.
class TFormInputPathFBBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignedWidth = 460;
    static constexpr int DesignedHeight = 230;

    // scanner: the port scanner window it opens; nullptr makes one of its own.
    explicit TFormInputPathFBBase(SessionContext &ctx, TFormScanPort *scanner = nullptr,
                                  QWidget *parent = nullptr);
    ~TFormInputPathFBBase() override;

    TFormScanPort *scanPortWindow() const { return m_scanner; }

public slots:
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState(const QString &text, bool connected);

    SessionContext &m_ctx;
    TFormScanPort *m_scanner;
    std::unique_ptr<Ui::FormInputPathFBBase> ui;
    bool m_closed = true;
};

#pragma once

#include "core/QueryRow.h"
#include "core/SelectDokum.h"

#include <QDialog>
#include <QIcon>

#include <functional>
#include <memory>

struct SessionContext;
class ScriptHost;

namespace Ui {
class FormLoadFromIS;
}

// The selection window: lists a period's documents of one kind from M.E.Doc (or 1C), every
// row ticked; "Далі" puts the ticked counterparties into the main window's query table.
class TFormLoadFromIS : public QDialog
{
    Q_OBJECT
public:
    // Creation restores the saved state (FormCreate).
    explicit TFormLoadFromIS(SessionContext &context, QWidget *parent = nullptr);
    ~TFormLoadFromIS() override;

    // Takes the ticked counterparties, each once, when "Далі" is pressed: the program keeps
    // them as LoadedRows and the main window's loadkg1 puts them into its query grid.
    void setHandOver(std::function<void(const QList<QueryRow> &rows)> handOver) { m_handOver = std::move(handOver); }

    void SBMedClick();
    void SB1CClick();
    void ButtonModeClick();
    void CB1Change();
    void DateEditChange();
    void Button1Click();
    void Button3Click();
    void SetMode();
    void LabelMake();
    void loadsg1(const TSelectDokum &rows);
    // The tick column's header: ticks every row, or unticks every row when all are ticked.
    void TickAllClick();

    void done(int result) override;  // the state is saved whenever the window closes

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();

    std::unique_ptr<Ui::FormLoadFromIS> ui;
    SessionContext &m_ctx;
    std::function<void(const QList<QueryRow> &)> m_handOver;
    std::unique_ptr<ScriptHost> m_scriptHost;  // created at the first reading from 1C
    QIcon m_imageList1[2];  // ButtonMode: outgoing, incoming
};

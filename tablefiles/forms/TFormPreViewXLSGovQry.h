#pragma once

#include "core/QueryRow.h"
#include "tablefiles/PreviewWindowState.h"

#include <QDialog>
#include <QList>

#include <memory>

struct SessionContext;
struct SheetCells;
class PreviewGridModel;
namespace Ui { class FormPreViewXLSGovQry; }

// The data-area preview of an imported sheet: the user marks the first and last data row and
// the first data column; the five columns from there, painted green, become query rows. The
// layout is TFormPreViewXLSGovQry.ui.
class TFormPreViewXLSGovQry : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPreViewXLSGovQry(SessionContext &ctx, QWidget *parent = nullptr);
    ~TFormPreViewXLSGovQry() override;

    // Shows the sheet modally; true, with the rows of the green area, when "Далі" was pressed.
    bool showPreview(const SheetCells &sheet, QList<QueryRow> &rows);

    void LoadSG();
    bool PreviewAccepted = false;
    PreviewGridModel *gridModel() const { return m_model; }

    void done(int result) override;

private:
    void Button4Click();
    void areaChanged();
    void applyTexts();

    SessionContext &m_ctx;
    std::unique_ptr<Ui::FormPreViewXLSGovQry> ui;
    PreviewGridModel *m_model;
    const SheetCells *m_sheet = nullptr;
    QList<QueryRow> m_rows;
    PreviewWindowState m_state;
};

#include "tablefiles/forms/FixedGridCells.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

namespace {
constexpr int kEdgeGrip = 4;     // pixels either side of a column's right edge
constexpr int kMinimumWidth = 8; // a dragged column never vanishes
}

FixedGridCells::FixedGridCells(QTableView *grid, int fixedRows, int fixedColumns)
    : QObject(grid), m_grid(grid), m_fixedRows(fixedRows), m_fixedColumns(fixedColumns)
{
    m_top = makeOverlay(QStringLiteral("FixedRows"));
    m_left = makeOverlay(QStringLiteral("FixedColumns"));
    m_corner = makeOverlay(QStringLiteral("FixedCorner"));
    // The fixed rows follow the grid sideways, the fixed columns up and down.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_top->horizontalScrollBar(), &QScrollBar::setValue);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, m_left->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        for (QTableView *overlay : {m_top, m_left, m_corner})
            overlay->setColumnWidth(column, width);
        relayout();
    });
    connect(m_grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        for (QTableView *overlay : {m_top, m_left, m_corner})
            overlay->setRowHeight(row, height);
        relayout();
    });
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    for (QTableView *overlay : {m_top, m_corner}) {
        overlay->viewport()->setMouseTracking(true);
        overlay->viewport()->installEventFilter(this);
    }
    followModel();
}

QTableView *FixedGridCells::makeOverlay(const QString &suffix)
{
    auto *overlay = new QTableView(m_grid);
    overlay->setObjectName(m_grid->objectName() + suffix);
    overlay->setModel(m_grid->model());
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->setSelectionMode(QAbstractItemView::NoSelection);
    overlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    overlay->horizontalHeader()->hide();
    overlay->verticalHeader()->hide();
    overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay->setHorizontalScrollMode(m_grid->horizontalScrollMode());
    overlay->setVerticalScrollMode(m_grid->verticalScrollMode());
    overlay->setFrameShape(QFrame::NoFrame);
    overlay->setShowGrid(m_grid->showGrid());
    overlay->horizontalHeader()->setMinimumSectionSize(m_grid->horizontalHeader()->minimumSectionSize());
    overlay->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    overlay->show();
    return overlay;
}

void FixedGridCells::followModel()
{
    QAbstractItemModel *model = m_grid->model();
    if (!model)
        return;
    const auto sync = [this] {
        for (QTableView *overlay : {m_top, m_left, m_corner}) {
            for (int c = 0; c < m_grid->model()->columnCount(); ++c)
                overlay->setColumnWidth(c, m_grid->columnWidth(c));
        }
        relayout();
    };
    connect(model, &QAbstractItemModel::modelReset, this, sync);
    connect(model, &QAbstractItemModel::columnsInserted, this, sync);
    connect(model, &QAbstractItemModel::rowsInserted, this, sync);
}

void FixedGridCells::relayout()
{
    const QRect area = m_grid->viewport()->geometry();
    int height = 0;
    for (int r = 0; r < m_fixedRows && r < m_grid->model()->rowCount(); ++r)
        height += m_grid->rowHeight(r);
    int width = 0;
    for (int c = 0; c < m_fixedColumns && c < m_grid->model()->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    height = qMin(height, area.height());
    width = qMin(width, area.width());
    m_top->setGeometry(area.x(), area.y(), area.width(), height);
    m_left->setGeometry(area.x(), area.y(), width, area.height());
    m_corner->setGeometry(area.x(), area.y(), width, height);
    m_top->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    m_left->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    m_top->verticalScrollBar()->setValue(0);
    m_left->horizontalScrollBar()->setValue(0);
    m_top->setVisible(height > 0);
    m_left->setVisible(width > 0);
    m_corner->setVisible(height > 0 && width > 0);
    m_top->raise();
    m_left->raise();
    m_corner->raise();
}

int FixedGridCells::edgeAt(QTableView *overlay, int x) const
{
    const QAbstractItemModel *model = overlay->model();
    if (!model)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const int right = overlay->columnViewportPosition(c) + overlay->columnWidth(c);
        if (qAbs(x - right) <= kEdgeGrip)
            return c;
    }
    return -1;
}

bool FixedGridCells::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid || watched == m_grid->viewport()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            relayout();
        return QObject::eventFilter(watched, event);
    }
    QTableView *overlay = watched == m_top->viewport() ? m_top : watched == m_corner->viewport() ? m_corner : nullptr;
    if (!overlay)
        return QObject::eventFilter(watched, event);
    auto *viewport = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int column = mouse->button() == Qt::LeftButton ? edgeAt(overlay, mouse->position().toPoint().x()) : -1;
        if (column < 0)
            break;
        m_dragColumn = column;
        m_dragStartX = mouse->position().toPoint().x();
        m_dragStartWidth = m_grid->columnWidth(column);
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int x = mouse->position().toPoint().x();
        if (m_dragColumn >= 0) {
            m_grid->setColumnWidth(m_dragColumn, qMax(kMinimumWidth, m_dragStartWidth + x - m_dragStartX));
            return true;
        }
        if (edgeAt(overlay, x) >= 0)
            viewport->setCursor(Qt::SplitHCursor);
        else
            viewport->unsetCursor();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragColumn >= 0) {
            m_dragColumn = -1;
            return true;
        }
        break;
    case QEvent::Leave:
        if (m_dragColumn < 0)
            viewport->unsetCursor();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

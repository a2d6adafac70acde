#include "TFormMyDialog.h"

#include "ui/LanguageTable.h"
#include "ui/forms/StandardIcons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QtMath>

#include <cmath>

namespace {

struct ButtonInfo
{
    const char *name;
    QString LanguageTable::*caption;
    QStyle::StandardPixmap picture;
};

// DialogButton order.
const ButtonInfo kButtons[] = {
    {"SpeedButtonYes", &LanguageTable::lngYes, QStyle::SP_DialogYesButton},
    {"SpeedButtonNo", &LanguageTable::lngNo, QStyle::SP_DialogNoButton},
    {"SpeedButtonOK", &LanguageTable::lngOK, QStyle::SP_DialogOkButton},
    {"SpeedButtonCancel", &LanguageTable::lngCancel, QStyle::SP_DialogCancelButton},
    {"SpeedButtonAbort", &LanguageTable::lngAbort, QStyle::SP_DialogAbortButton},
    {"SpeedButtonRetry", &LanguageTable::lngRetry, QStyle::SP_DialogRetryButton},
    {"SpeedButtonIgnore", &LanguageTable::lngIgnore, QStyle::SP_DialogIgnoreButton},
    {"SpeedButtonAll", &LanguageTable::lngAll, QStyle::SP_DialogYesToAllButton},
    {"SpeedButtonNoToAll", &LanguageTable::lngNoToAll, QStyle::SP_DialogNoToAllButton},
    {"SpeedButtonYesToAll", &LanguageTable::lngYesToAll, QStyle::SP_DialogYesToAllButton},
    {"SpeedButtonHelp", &LanguageTable::lngHelp, QStyle::SP_DialogHelpButton},
    {"SpeedButtonClose", &LanguageTable::lngClose, QStyle::SP_DialogCloseButton},
};

// The style has no star sign, so the custom kind gets one drawn here.
QIcon starIcon()
{
    QPixmap pm(DialogLayout::IconSize, DialogLayout::IconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const QPointF c(16, 16.5);
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? 15.0 : 6.5;
        const double a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, QColor(255, 224, 102));
    fill.setColorAt(1, QColor(242, 166, 0));
    p.setBrush(fill);
    p.setPen(QPen(QColor(176, 112, 0), 1.2));
    p.drawPath(star);
    return QIcon(pm);
}

// A ball like the style's Yes and No pictures, for the buttons the style has no picture for.
void drawBall(QPainter &p, const QPointF &centre, double radius, const QColor &colour)
{
    QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    shade.setColorAt(0, colour.lighter(160));
    shade.setColorAt(1, colour.darker(130));
    p.setBrush(shade);
    p.setPen(QPen(colour.darker(170), 0.8));
    p.drawEllipse(centre, radius, radius);
}

QIcon drawnButtonPicture(DialogButton button)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(90, 170, 70), red(200, 60, 50), blue(40, 110, 200), grey(130, 130, 130);
    switch (button) {
    case DialogButton::Abort:
        drawBall(p, {8, 8}, 6.5, red);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case DialogButton::Retry:
        p.setPen(QPen(blue, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawPolygon(QPolygonF({QPointF(9.5, 0.5), QPointF(14, 4), QPointF(9, 6.5)}));
        break;
    case DialogButton::Ignore:
        drawBall(p, {8, 8}, 6.5, grey);
        p.setPen(QPen(Qt::white, 1.8));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    case DialogButton::All:
    case DialogButton::YesToAll:
        drawBall(p, {5.5, 9}, 4.5, green);
        drawBall(p, {10.5, 7}, 4.5, green);
        break;
    case DialogButton::NoToAll:
        drawBall(p, {5.5, 9}, 4.5, red);
        drawBall(p, {10.5, 7}, 4.5, red);
        break;
    default:
        return {};
    }
    return QIcon(pm);
}

} // namespace

TFormMyDialog::TFormMyDialog(const LanguageTable &lang, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_lang(lang)
    , m_image1(new QLabel(this))
    , m_label1(new QLabel(this))
    , m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("FormMyDialog"));
    setModal(true);
    setSizeGripEnabled(false);
    setFixedSize(DialogLayout::MinWidth, DialogLayout::MinHeight);

    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(0, 0, DialogLayout::IconSize, DialogLayout::IconSize);
    m_image1->setAlignment(Qt::AlignCenter);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->move(DialogLayout::LabelLeft, DialogLayout::LabelTop);
    m_label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label1->setWordWrap(true);
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setMargin(0);
    m_label1->setIndent(0);

    for (const ButtonInfo &info : kButtons) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(info.name));
        // Like speed buttons these never take the focus, so a stray Enter or Space cannot
        // answer a question; Esc and the close box give the close result.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(DialogLayout::ButtonWidth, DialogLayout::ButtonHeight);
        button->hide();
        connect(button, &QPushButton::clicked, this, &TFormMyDialog::SpeedButtonRetryClick);
        m_buttons.append(button);
    }

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(10);
    connect(m_timer1, &QTimer::timeout, this, &TFormMyDialog::Timer1Timer);
}

QList<QIcon> TFormMyDialog::dialogIcons()
{
    return {cachedStandardIcon(QStyle::SP_MessageBoxWarning), cachedStandardIcon(QStyle::SP_MessageBoxCritical),
            cachedStandardIcon(QStyle::SP_MessageBoxInformation), cachedStandardIcon(QStyle::SP_MessageBoxQuestion),
            starIcon()};
}

void TFormMyDialog::ensurePictures()
{
    // Asked of the style with the first message, not while the program starts: the dialog is
    // created at start-up but seldom needed before the main window is on the screen.
    if (!m_imageList1.isEmpty())
        return;
    m_imageList1 = dialogIcons();
    for (int b = 0; b < m_buttons.size(); ++b) {
        QIcon picture = cachedStandardIcon(kButtons[b].picture);
        if (picture.isNull())
            picture = drawnButtonPicture(static_cast<DialogButton>(b));
        if (!picture.isNull())
            m_buttons[b]->setIcon(picture);
    }
}

DialogButton TFormMyDialog::ShowMyDialog(const QString &caption, const QString &text,
                                         DialogKind kind, DialogButtons buttons, QWidget *owner)
{
    // Event pumping inside an open dialog can ask for another message; the open one keeps its
    // state and the new message gets a window of its own.
    if (isVisible()) {
        TFormMyDialog nested(m_lang, parentWidget());
        return nested.ShowMyDialog(caption, text, kind, buttons, owner);
    }

    m_caption = caption;
    m_text = text;
    m_kind = kind;
    m_buttonSet = buttons;
    m_owner = owner;
    layOut();
    exec();
    return m_result;
}

void TFormMyDialog::layOut()
{
    ensurePictures();
    setWindowTitle(m_caption);
    if (m_kind >= DialogKind::Warning && m_kind <= DialogKind::Custom)
        m_image1->setPixmap(m_imageList1.at(int(m_kind)).pixmap(DialogLayout::IconSize,
                                                            DialogLayout::IconSize));

    const QFontMetricsF fm(m_label1->font());
    const int lineHeight = qCeil(fm.lineSpacing());
    const auto size = DialogLayout::measureText(m_text, lineHeight, [&fm](const QString &line) {
        return qCeil(fm.horizontalAdvance(line));
    });

    QRect ownerRect;
    QWidget *owner = m_owner ? m_owner->window() : parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner != this)
        ownerRect = owner->geometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        ownerRect = screen->availableGeometry();

    m_layout = DialogLayout::compute(size.width, lineHeight, size.lineCount, m_buttonSet, ownerRect);

    for (int b = 0; b < m_buttons.size(); ++b) {
        m_buttons[b]->setText(m_lang.*(kButtons[b].caption));
        m_buttons[b]->hide();
    }
    for (int k = 0; k < m_layout.shownButtons.size(); ++k) {
        QPushButton *button = m_buttons[int(m_layout.shownButtons[k])];
        button->move(m_layout.buttonLefts[k], m_layout.buttonTop);
        button->show();
    }

    setFixedSize(m_layout.width, m_layout.height);
    move(m_layout.left, m_layout.top);

    m_label1->setGeometry(DialogLayout::LabelLeft, DialogLayout::LabelTop, m_layout.labelWidth,
                          m_layout.labelHeight);
    m_label1->setText(m_text);

    m_result = m_layout.closeResult;
}

void TFormMyDialog::FormShow()
{
    // Above every window of the program, the busy indicator included, whatever came up last.
    raise();
    m_timer1->start();
}

void TFormMyDialog::showEvent(QShowEvent *event)
{
    ensurePictures();
    QDialog::showEvent(event);
    FormShow();
}

void TFormMyDialog::Timer1Timer()
{
    // Keep the dialog in front of the program's own windows while it waits: when the owner or
    // another window it blocks (the busy indicator) became the active one, it comes back on top.
    // A message or window opened above this one keeps its place.
    QWidget *active = QApplication::activeWindow();
    const bool ownerActive = m_owner && active == m_owner->window();
    if (active && active != this && QApplication::activeModalWidget() == this) {
        raise();
        activateWindow();
    }
    if ((ownerActive || active == this) && QApplication::focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
}

void TFormMyDialog::SpeedButtonRetryClick()
{
    const QString name = sender() ? sender()->objectName() : QString();
    for (int b = 0; b < m_buttons.size(); ++b) {
        if (name == QLatin1String(kButtons[b].name)) {
            m_result = static_cast<DialogButton>(b);
            break;
        }
    }
    close();
}

void TFormMyDialog::FormClose()
{
    m_timer1->stop();
}

void TFormMyDialog::done(int r)
{
    FormClose();
    QDialog::done(r);
}

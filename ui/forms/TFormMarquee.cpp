#include "TFormMarquee.h"

#include "ui/DialogLayout.h"
#include "ui/LanguageTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtMath>

#include <cmath>

namespace {

// A ring with a travelling arc: the arc turns twice and breathes once per cycle, so the last
// frame joins the first without a jump.
QImage drawFrame(int frame)
{
    QImage image(TFormMarquee::FrameSize, TFormMarquee::FrameSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The picture box is 68 high, so the ring is centred inside that.
    const QRectF ring(35 - 25, 34 - 25, 50, 50);
    p.setPen(QPen(QColor(221, 226, 232), 7, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);

    const double phase = 2.0 * M_PI * frame / TFormMarquee::FrameCount;
    const double start = 90.0 - frame * 720.0 / TFormMarquee::FrameCount;
    const double span = 100.0 + 60.0 * std::sin(phase);
    p.setPen(QPen(QBrush(QColor(33, 118, 210)), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, qRound(start * 16), qRound(-span * 16));
    return image;
}

} // namespace

TFormMarquee::TFormMarquee(QWidget *mainWindow, const LanguageTable *lang)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::MSWindowsFixedSizeDialogHint)
    , m_mainWindow(mainWindow)
    , m_lang(lang)
    , m_image1(new QLabel(this))
    , m_label1(new QLabel(this))
    , m_timer1(new QTimer(this))
    , m_timer2(new QTimer(this))
{
    setObjectName(QStringLiteral("FormMarquee"));
    setModal(false);
    setFixedSize(DialogLayout::MarqueeDesignWidth, DialogLayout::MarqueeHeight);

    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(8, 8, FrameSize, 68);
    m_image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->move(86, 34);
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setMargin(0);
    m_label1->setIndent(0);

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(10);
    connect(m_timer1, &QTimer::timeout, this, &TFormMarquee::Timer1Timer);

    // One step per tick of a usual desktop timer: a full turn of the ring takes about three
    // seconds. A literal 1 ms step would spin a blur and keep a core busy.
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(16);
    connect(m_timer2, &QTimer::timeout, this, &TFormMarquee::Timer2Timer);

    FormCreate();
}

const QList<QImage> &TFormMarquee::animationFrames()
{
    static const QList<QImage> frames = [] {
        QList<QImage> list;
        list.reserve(FrameCount);
        for (int f = 0; f < FrameCount; ++f)
            list.append(drawFrame(f));
        return list;
    }();
    return frames;
}

void TFormMarquee::FormCreate()
{
    m_frame = 0;
    // The other frames are drawn when the indicator is first needed, not while the program starts.
    m_image1->setPixmap(QPixmap::fromImage(drawFrame(m_frame)));
}

const QPixmap &TFormMarquee::framePixmap(int frame)
{
    if (m_imageList1.isEmpty()) {
        for (const QImage &image : animationFrames())
            m_imageList1.append(QPixmap::fromImage(image));
    }
    return m_imageList1.at(frame);
}

void TFormMarquee::ShowMarquee(const QString &text)
{
    m_text = text;
    m_cancelRequested = false;
    if (isVisible())
        FormShow();  // a new text while shown: take it and resize at once
    else
        show();
    if (!underModalWindow())
        raise();
}

bool TFormMarquee::underModalWindow() const
{
    // A question or a window the user must fill in stays above the indicator: otherwise the
    // program seems to hang while it waits for an answer nobody can see.
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != this && modal->isVisible();
}

void TFormMarquee::HideMarquee()
{
    hide();
    FormClose();
}

void TFormMarquee::showEvent(QShowEvent *event)
{
    // Sent before the window is mapped, so the size and position below are the ones it opens with.
    FormShow();
    QDialog::showEvent(event);
}

void TFormMarquee::FormShow()
{
    setWindowTitle(m_lang ? m_lang->lngMessage : QString());
    m_label1->setText(m_text);
    framePixmap(m_frame);

    const QFontMetricsF fm(m_label1->font());
    const int textWidth = qCeil(fm.horizontalAdvance(m_text));
    m_label1->resize(textWidth, qCeil(fm.lineSpacing()));

    QRect mainRect;
    if (m_mainWindow)
        mainRect = m_mainWindow->window()->geometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainRect = screen->availableGeometry();
    const QRect g = DialogLayout::marqueeGeometry(textWidth, mainRect);
    setFixedSize(g.size());
    move(g.topLeft());

    m_timer1->start();
    m_timer2->start();
}

void TFormMarquee::Timer1Timer()
{
    // While the program is the active application, typing goes to the indicator, unless the
    // program waits for the user in a modal window.
    if (underModalWindow())
        return;
    QWidget *active = QApplication::activeWindow();
    if (m_mainWindow && active == m_mainWindow->window()) {
        raise();
        activateWindow();
    }
    if ((active == this || (m_mainWindow && active == m_mainWindow->window()))
        && QApplication::focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
}

void TFormMarquee::Timer2Timer()
{
    // No extra event pumping here: the timer only fires from an event loop pass, which is
    // already delivering the other pending events.
    m_frame = (m_frame + 1) % FrameCount;
    m_image1->setPixmap(framePixmap(m_frame));
}

void TFormMarquee::FormClose()
{
    m_timer1->stop();
    m_timer2->stop();
}

void TFormMarquee::hideEvent(QHideEvent *event)
{
    FormClose();
    QDialog::hideEvent(event);
}

void TFormMarquee::closeEvent(QCloseEvent *event)
{
    // Only the operation that showed the indicator closes it; the user's close request is
    // taken as a wish to give up the wait.
    if (isVisible() && event->spontaneous()) {
        m_cancelRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormMarquee::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_cancelRequested = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

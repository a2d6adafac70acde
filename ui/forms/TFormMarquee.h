#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>

class QLabel;
struct LanguageTable;
class QTimer;

// The busy indicator: an animated picture and one line of text that stays in front of the main
// window while a long operation runs. Not modal: ShowMarquee returns at once.
class TFormMarquee : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FrameCount = 180;
    static constexpr int FrameSize = 70;

    // lang gives the caption; it must outlive the indicator.
    explicit TFormMarquee(QWidget *mainWindow = nullptr, const LanguageTable *lang = nullptr);

    void ShowMarquee(const QString &text);
    void HideMarquee();

    int frame() const { return m_frame; }
    QString text() const { return m_text; }
    // Set when the user pressed Esc or tried to close the indicator since it was last shown.
    bool cancelRequested() const { return m_cancelRequested; }

    // The animation, drawn once and shared by every indicator.
    static const QList<QImage> &animationFrames();

public slots:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const QPixmap &framePixmap(int frame);
    bool underModalWindow() const;

    QPointer<QWidget> m_mainWindow;
    const LanguageTable *m_lang = nullptr;
    QLabel *m_image1;
    QLabel *m_label1;
    QTimer *m_timer1;
    QTimer *m_timer2;
    QList<QPixmap> m_imageList1;  // empty until the indicator is first shown or stepped
    QString m_text;
    int m_frame = 0;
    bool m_cancelRequested = false;
};

// The two panes of the status bar: `guide` (the mouse guide, or the release check's summary while
// that is on; left) and `status` (the current
// file's status line, right-aligned over the whole bar, its text ending 10 pixels inside the
// frame's client width).
//
// The status line is shown whole whenever the bar is wide enough for it; the guide takes only
// the room the status line leaves and is cut at its end ("…") first. When even the status line
// is too long, the path in it is shortened in its middle and the whole line becomes the pane's
// tooltip. The labels keep their whole texts (text()); what is drawn is shown_text(). UI thread.
#pragma once

#include <QLabel>
#include <QWidget>

namespace kelto {

// A label that draws a fitted form of its text.
class PaneLabel final : public QLabel {
public:
    using QLabel::QLabel;
    const QString& shown_text() const { return shown_; }
    void set_shown_text(const QString& shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown_;
};

class StatusPanes final : public QWidget {
public:
    StatusPanes(const QString& guide_text, const QString& status_text, int right_inset, QWidget* parent);

    PaneLabel* guide() const { return guide_; }
    PaneLabel* status() const { return status_; }
    void set_status_text(const QString& text);
    void set_guide_text(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fit();

    PaneLabel* guide_;
    PaneLabel* status_;
    int right_inset_;
};

// The status line fitted into `width` pixels: whole when it fits, else its path (between
// "  :  " and the last "      [") shortened in the middle; a line of another form is shortened
// in the middle as a whole.
QString fit_status_line(const QString& line, const QFontMetrics& metrics, int width);

}  // namespace kelto

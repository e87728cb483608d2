/*
 * Lays out the status bar's two labels and chooses what each one draws. PaneLabel keeps its QLabel
 * text but paints a separately set shown text. StatusPanes::fit recomputes both shown texts after
 * every resize, move or text change. The status label spans the whole widget, right-aligned and
 * pulled in so its text ends right_inset pixels from the window's edge. The guide gets only the
 * width the status text leaves on its left, and fit_status_line does the shortening of the status
 * line.
 */
#include "app/status_panes.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace kelto {
namespace {

constexpr int GUIDE_GAP = 16;       // between the guide's end and the status line's start
constexpr int GUIDE_MIN_WIDTH = 40;  // less room than this shows no guide at all

}  // namespace

void PaneLabel::set_shown_text(const QString& shown) {
    // Repaints only when the drawn text changes.
    if (shown == shown_) return;
    shown_ = shown;
    update();
}

void PaneLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Paints shown_ instead of text(), with the label's alignment and colours, so the full text is
    // kept but never drawn.
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shown_,
                          foregroundRole());
}

QString fit_status_line(const QString& line, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(line) <= width) return line;
    // The line is read as a prefix up to and including "  :  " (five characters), then the path,
    // then a suffix from the last "      [".
    const qsizetype path_start = line.indexOf(QStringLiteral("  :  "));
    const qsizetype suffix_start = line.lastIndexOf(QStringLiteral("      ["));
    // The suffix must start after the separator ends: "name  :  /a/b/c.step      [3]" splits into
    // "name  :  ", "/a/b/c.step" and "      [3]".
    if (path_start >= 0 && suffix_start > path_start + 5) {
        const QString prefix = line.left(path_start + 5);
        const QString path = line.mid(path_start + 5, suffix_start - path_start - 5);
        const QString suffix = line.mid(suffix_start);
        const int room = width - metrics.horizontalAdvance(prefix) - metrics.horizontalAdvance(suffix);
        // The path alone is shortened only when at least "/…/" fits beside the prefix and suffix;
        // otherwise, or when the result still overflows, the whole line is shortened.
        if (room >= metrics.horizontalAdvance(QStringLiteral("/…/"))) {
            const QString shown = prefix + metrics.elidedText(path, Qt::ElideMiddle, room) + suffix;
            if (metrics.horizontalAdvance(shown) <= width) return shown;
        }
    }
    return metrics.elidedText(line, Qt::ElideMiddle, width);
}

StatusPanes::StatusPanes(const QString& guide_text, const QString& status_text, int right_inset, QWidget* parent)
    : QWidget(parent), right_inset_(right_inset) {
    status_ = new PaneLabel(status_text, this);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    guide_ = new PaneLabel(guide_text, this);
    guide_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The guide is raised so that it is drawn over the status label, which covers the whole width.
    guide_->raise();
    fit();
}

void StatusPanes::set_status_text(const QString& text) {
    status_->setText(text);
    fit();
}

void StatusPanes::set_guide_text(const QString& text) {
    // An unchanged guide text skips refitting; a status text always refits.
    if (text == guide_->text()) return;
    guide_->setText(text);
    fit();
}

QSize StatusPanes::sizeHint() const { return {0, std::max(guide_->sizeHint().height(), status_->sizeHint().height())}; }

QSize StatusPanes::minimumSizeHint() const { return {0, sizeHint().height()}; }

void StatusPanes::resizeEvent(QResizeEvent*) { fit(); }

void StatusPanes::moveEvent(QMoveEvent*) { fit(); }

void StatusPanes::fit() {
    // The status text ends right_inset pixels inside the frame's client width.
    const QWidget* frame = window();
    // right_gap is the distance from this widget's right edge to the window's. With an inset of 10
    // and the widget ending 4 pixels inside the window, the margin is 6.
    const int right_gap = frame == this ? 0 : frame->width() - mapTo(frame, QPoint(width(), 0)).x();
    const int margin = std::max(0, right_inset_ - right_gap);
    status_->setGeometry(rect());
    status_->setContentsMargins(0, 0, margin, 0);
    const int room = std::max(0, width() - margin);

    const QFontMetrics metrics = status_->fontMetrics();
    const QString& line = status_->text();
    const QString shown = fit_status_line(line, metrics, room);
    status_->set_shown_text(shown);
    // The tooltip carries the whole line only when the line was shortened, and is cleared
    // otherwise.
    status_->setToolTip(shown == line ? QString() : line);

    // The guide gets no room when the status line was shortened. Otherwise it gets what is left
    // beside the status text, less GUIDE_GAP, and below GUIDE_MIN_WIDTH it shows nothing rather
    // than a stub.
    const int guide_room = shown == line ? room - metrics.horizontalAdvance(line) - GUIDE_GAP : 0;
    guide_->setGeometry(0, 0, std::max(0, guide_room), height());
    guide_->set_shown_text(guide_room < GUIDE_MIN_WIDTH
                               ? QString()
                               : guide_->fontMetrics().elidedText(guide_->text(), Qt::ElideRight, guide_room));
}

}  // namespace kelto

/*
 * Builds a ribbon out of button panels, each of which can be laid out large (icon above a wrapped
 * label), small (columns of three icon-beside-text buttons) or collapsed (one drop-down button). A
 * panel learns its width in each size by laying itself out in all three once, and it caches those
 * widths until an item is added. On each resize, a page asks every panel for its widths and lets
 * fit_panels choose the sizes. A collapsed panel's drop-down moves the content widget into a popup
 * in large layout; when the popup hides, it moves the content back and re-applies the panel's
 * size.
 */
#include "app/ribbon_panel.h"

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace kelto {
namespace {

constexpr int SMALL_ROWS = 3;          // small buttons per column
constexpr int LARGE_ICON = 32;
constexpr int SMALL_ICON = 16;
constexpr int LARGE_MIN_WIDTH = 56;    // a large button with an icon is at least this wide
constexpr int LARGE_MIN_HEIGHT = 48;

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString plain_text(const QAction* action) { return action->iconText(); }

}  // namespace

QString large_button_label(const QString& text) {
    // Words in Latin letters break at the space nearest the middle, or not at all.
    if (text.contains(QLatin1Char(' ')) || (!text.isEmpty() && text.back().unicode() < 0x3000 && text.front().unicode() < 0x3000)) {
        qsizetype best = -1;
        for (qsizetype at = text.indexOf(QLatin1Char(' ')); at >= 0; at = text.indexOf(QLatin1Char(' '), at + 1))
            if (best < 0 || std::abs(text.size() / 2 - at) < std::abs(text.size() / 2 - best)) best = at;
        if (best < 0 || text.size() <= 8) return text;
        return text.left(best + 1) + QLatin1Char('\n') + text.mid(best + 1);
    }
    // Six characters or fewer stay on one line; longer text breaks before a ＋ that is not first,
    // or else at half its length, so eight characters split four and four.
    if (text.size() <= 6) return text;
    const qsizetype plus = text.indexOf(QStringLiteral("＋"));
    const qsizetype at = plus > 0 ? plus : text.size() / 2;
    return text.left(at) + QLatin1Char('\n') + text.mid(at);
}

RibbonButton::RibbonButton(QAction* action, QWidget* parent) : QToolButton(parent) {
    if (action) setDefaultAction(action);
    setAutoRaise(true);
}

void RibbonButton::set_label(const QString& label) {
    // A non-null label_ marks a button whose text the panel chooses, and actionEvent restores it.
    label_ = label;
    setText(label);
}

void RibbonButton::actionEvent(QActionEvent* event) {
    QToolButton::actionEvent(event);
    if (!label_.isNull()) setText(label_);  // a changed action puts its own text back
}

RibbonPanel::RibbonPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent), title_(title) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    content_ = new QWidget(this);
    row->addWidget(content_);
    drop_ = new RibbonButton(nullptr, this);
    drop_->setObjectName(QStringLiteral("ribbon_drop_down"));
    drop_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    drop_->setIconSize(QSize(LARGE_ICON, LARGE_ICON));
    drop_->set_label(large_button_label(title) + QStringLiteral(" ▾"));
    drop_->setToolTip(title);
    drop_->setMinimumSize(0, LARGE_MIN_HEIGHT);
    // Shown only while the panel is collapsed; apply toggles it against the content.
    drop_->hide();
    row->addWidget(drop_);
    connect(drop_, &QToolButton::clicked, this, [this] { open_popup(); });
}

void RibbonPanel::add(const RibbonItem& item) {
    items_.push_back(item);
    // items_, separators_ and buttons_ stay parallel: index i holds the item, its separator or
    // null, and its button or null for a widget item.
    separators_.push_back(item.separator_before ? separator(content_) : nullptr);
    RibbonButton* button = nullptr;
    if (item.action) {
        button = new RibbonButton(item.action, content_);
        // A command run from the drop-down's popup closes it.
        connect(button, &QToolButton::clicked, this, [this] {
            if (popup_ && popup_->isVisible()) QMetaObject::invokeMethod(popup_, &QWidget::hide, Qt::QueuedConnection);
        });
        if (drop_->icon().isNull() && !item.action->icon().isNull()) drop_->setIcon(item.action->icon());
    } else if (item.widget) {
        item.widget->setParent(content_);
    }
    buttons_.push_back(button);
    // Adding an item drops the cached widths and makes the next set_size apply even at an
    // unchanged size.
    applied_ = false;
    measured_ = false;
}

void RibbonPanel::arrange(PanelSize size) {
    // A widget holds one layout; deleting the old one leaves the child widgets in place for the
    // new one.
    delete content_->layout();
    const bool large = size == PanelSize::large;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        RibbonButton* button = buttons_[i];
        if (!button) continue;
        const QString text = plain_text(items_[i].action);
        button->setMinimumSize(0, 0);
        button->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        button->setIconSize(large ? QSize(LARGE_ICON, LARGE_ICON) : QSize(SMALL_ICON, SMALL_ICON));
        button->set_label(large ? large_button_label(text) : text);
        if (large) {
            // Never narrower than its label.
            const int least = items_[i].action->icon().isNull() ? 0 : LARGE_MIN_WIDTH;
            button->setMinimumSize(std::max(least, button->sizeHint().width()), LARGE_MIN_HEIGHT);
        }
    }
    if (large) {
        auto* row = new QHBoxLayout(content_);
        row->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (separators_[i]) row->addWidget(separators_[i]);
            row->addWidget(buttons_[i] ? static_cast<QWidget*>(buttons_[i]) : items_[i].widget);
        }
        apply_layout_now();
        return;
    }
    // Small buttons top to bottom in columns of three; a separator or a widget starts a column.
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    int column = 0, row = 0;
    // Advances only when the current column holds a button, so back-to-back separators or widgets
    // leave no empty columns.
    const auto next_column = [&] {
        if (row > 0) ++column;
        row = 0;
    };
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (separators_[i]) {
            next_column();
            // Buttons a, b and c fill column 0; a separator before d takes column 1, and d starts
            // column 2 at row 0.
            grid->addWidget(separators_[i], 0, column++, SMALL_ROWS, 1);
        }
        if (!buttons_[i]) {
            next_column();
            grid->addWidget(items_[i].widget, 0, column++, SMALL_ROWS, 1, Qt::AlignVCenter);
            continue;
        }
        grid->addWidget(buttons_[i], row, column, Qt::AlignLeft);
        if (++row == SMALL_ROWS) next_column();
    }
    apply_layout_now();
}

void RibbonPanel::apply_layout_now() {
    // The layouts' cached size hints are stale once the content has a new layout.
    content_->layout()->invalidate();
    content_->updateGeometry();
    layout()->invalidate();
    layout()->activate();
}

void RibbonPanel::apply() {
    const bool collapsed = size_ == PanelSize::collapsed;
    // A collapsed panel keeps its last arrangement hidden and shows the drop-down instead.
    if (!collapsed) arrange(size_);
    content_->setVisible(!collapsed);
    drop_->setVisible(collapsed);
    applied_ = true;
}

void RibbonPanel::set_size(PanelSize size) {
    if (size == size_ && applied_) return;
    size_ = size;
    // While the popup is open, the content lives in it; hiding the popup returns the content and
    // applies the new size_. A collapse leaves the popup open.
    if (popup_ && popup_->isVisible()) {
        if (size != PanelSize::collapsed) popup_->hide();  // its content comes back, then apply()
        return;
    }
    apply();
}

void RibbonPanel::measure() {
    ensurePolished();
    const PanelSize kept = size_;
    int heights[3] = {};
    // Each size is applied and the layout activated so that sizeHint reflects it; heights are
    // indexed by the size's enum value.
    for (const PanelSize size : {PanelSize::large, PanelSize::small, PanelSize::collapsed}) {
        size_ = size;
        apply();
        layout()->invalidate();
        layout()->activate();
        const QSize hint = sizeHint();
        heights[static_cast<int>(size)] = hint.height();
        (size == PanelSize::large ? widths_.large : size == PanelSize::small ? widths_.small : widths_.collapsed) =
            hint.width();
    }
    // A smaller size never takes more room than a larger one.
    widths_.small = std::min(widths_.small, widths_.large);
    widths_.collapsed = std::min(widths_.collapsed, widths_.small);
    // The tallest of the three heights, so a page can hold any panel in any size at one height.
    tallest_ = *std::max_element(std::begin(heights), std::end(heights));
    // The size in force before measuring is put back and applied.
    size_ = kept;
    apply();
    measured_ = true;
}

const PanelWidths& RibbonPanel::widths() {
    if (!measured_) measure();
    return widths_;
}

int RibbonPanel::tallest() {
    if (!measured_) measure();
    return tallest_;
}

void RibbonPanel::open_popup() {
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setObjectName(QStringLiteral("ribbon_popup"));
        popup_->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(popup_);
        row->setContentsMargins(4, 4, 4, 4);
        // The filter sees the popup hide, whether from a click outside or from a command, and then
        // returns the content.
        popup_->installEventFilter(this);
    }
    layout()->removeWidget(content_);
    content_->setParent(popup_);
    popup_->layout()->addWidget(content_);
    // The popup always shows the large arrangement, whatever the panel's own size.
    arrange(PanelSize::large);
    content_->show();
    popup_->adjustSize();
    popup_->move(drop_->mapToGlobal(QPoint(0, drop_->height())));
    popup_->show();
}

void RibbonPanel::close_popup() {
    popup_->layout()->removeWidget(content_);
    content_->setParent(this);
    // Index 0 puts the content back before the drop-down in the panel's row.
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, content_);
    apply();
}

bool RibbonPanel::eventFilter(QObject* watched, QEvent* event) {
    // The parent check keeps a second hide from moving content that is already back.
    if (watched == popup_ && event->type() == QEvent::Hide && content_->parentWidget() == popup_) close_popup();
    return QGroupBox::eventFilter(watched, event);
}

RibbonPage::RibbonPage(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addStretch(1);
}

void RibbonPage::add(RibbonPanel* panel) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(row->count() - 1, panel);  // before the stretch
    panels_.push_back(panel);
}

void RibbonPage::fit(int width) {
    std::vector<PanelWidths> widths;
    for (RibbonPanel* panel : panels_) widths.push_back(panel->widths());
    const QMargins margins = layout()->contentsMargins();
    // The page's side margins are subtracted before fitting, and the spacing is passed for
    // fit_panels to count between panels.
    const std::vector<PanelSize> sizes =
        fit_panels(widths, layout()->spacing(), width - margins.left() - margins.right());
    for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i]->set_size(sizes[i]);
}

QSize RibbonPage::sizeHint() const {
    const QMargins margins = layout()->contentsMargins();
    int width = 0, height = 0;
    for (RibbonPanel* panel : panels_) {
        // The preferred width is every panel at large size plus one spacing each; the height is
        // the tallest panel in any size.
        width += panel->widths().large + layout()->spacing();
        height = std::max(height, panel->tallest());
    }
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

// A width of 0 lets the page shrink below its panels' widths, which fit then handles by choosing
// smaller sizes.
QSize RibbonPage::minimumSizeHint() const { return {0, sizeHint().height()}; }

void RibbonPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit(width());
}

}  // namespace kelto

// The ribbon's panels and tabs. A panel (RibbonPanel) is a titled group of command buttons and at
// most a few widgets of their own (the section position box); it is drawn at one of three sizes:
// large buttons in a row (icon over a label of one or two lines), small buttons in columns of
// three (icon beside a one-line label), or one drop-down button named after the panel whose
// popup shows the panel's large buttons. A tab (RibbonPage) is a row of panels that picks every
// panel's size for its width whenever it is resized (fit_panels, app/window_layout.h), so no two
// buttons ever overlap; its height stays that of its tallest size, so the view below keeps its
// size while panels change theirs. UI thread only.
#pragma once

#include "app/window_layout.h"

#include <QGroupBox>
#include <QToolButton>

#include <vector>

class QAction;
class QFrame;

namespace kelto {

// A tool button showing its own label instead of the action's text (which the action's changes
// would otherwise put back).
class RibbonButton final : public QToolButton {
public:
    explicit RibbonButton(QAction* action, QWidget* parent);
    void set_label(const QString& label);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    QString label_;
};

// One entry of a panel: a command's button, or a widget of its own; a separator may go before.
struct RibbonItem {
    QAction* action = nullptr;
    QWidget* widget = nullptr;
    bool separator_before = false;
};

class RibbonPanel final : public QGroupBox {
public:
    RibbonPanel(const QString& title, QWidget* parent);
    void add(const RibbonItem& item);

    void set_size(PanelSize size);
    PanelSize size() const { return size_; }
    // The panel's width and height at each size (measured once, when first asked).
    const PanelWidths& widths();
    int tallest();

    // The drop-down button of the collapsed size, and its popup while it is open.
    QToolButton* drop_down() const { return drop_; }
    QFrame* popup() const { return popup_; }
    // The command buttons, in order.
    const std::vector<RibbonButton*>& buttons() const { return buttons_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The content's buttons and widgets laid out for large or small buttons.
    void arrange(PanelSize size);
    void apply_layout_now();
    // The content or the drop-down shown for the size in force.
    void apply();
    void open_popup();
    void close_popup();
    void measure();

    QString title_;
    QWidget* content_;         // the buttons and widgets, laid out for the size in force
    RibbonButton* drop_;       // shown while collapsed
    QFrame* popup_ = nullptr;  // the drop-down's popup, made when first opened
    std::vector<RibbonItem> items_;
    std::vector<RibbonButton*> buttons_;  // per item; nullptr for a widget
    std::vector<QFrame*> separators_;     // per item; nullptr without one
    PanelSize size_ = PanelSize::large;
    bool applied_ = false;
    bool measured_ = false;
    PanelWidths widths_;
    int tallest_ = 0;
};

class RibbonPage final : public QWidget {
public:
    explicit RibbonPage(QWidget* parent);
    void add(RibbonPanel* panel);
    const std::vector<RibbonPanel*>& panels() const { return panels_; }
    // Every panel's size for `width` pixels.
    void fit(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<RibbonPanel*> panels_;
};

// A large button's label: one line, or two when it is longer than six characters, broken
// before a "＋" or else in the middle ("ワイヤー" / "フレーム"); words in Latin letters longer than
// eight characters break at the space nearest the middle ("Shading" / "+ wire"), or not at all.
QString large_button_label(const QString& text);

}  // namespace kelto

/*
 * Builds the dockable measurement list with its copy and clear buttons and shows text handed to
 * it. The buttons only call handlers set from outside, and copy_measurements puts the text on the
 * system clipboard.
 */
#include "app/measure_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelto {

MeasurePanel::MeasurePanel(QWidget* parent) : QDockWidget(QStringLiteral("計測"), parent) {
    setObjectName(QStringLiteral("measure_panel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("measure_list"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMinimumWidth(220);
    column->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    copy_button_ = new QPushButton(QStringLiteral("コピー"), body);
    copy_button_->setToolTip(QStringLiteral("計測結果をテキストとしてクリップボードにコピーします (Ctrl+C)。"));
    clear_button_ = new QPushButton(QStringLiteral("クリア"), body);
    clear_button_->setToolTip(QStringLiteral("計測結果をすべて消去します (Esc)。"));
    row->addStretch(1);
    row->addWidget(copy_button_);
    row->addWidget(clear_button_);
    column->addLayout(row);
    setWidget(body);
    // Until a handler is set, the buttons do nothing.
    connect(copy_button_, &QPushButton::clicked, this, [this] {
        if (copy_) copy_();
    });
    connect(clear_button_, &QPushButton::clicked, this, [this] {
        if (clear_) clear_();
    });
    // Starts empty, which also disables コピー.
    show_list({});
}

void MeasurePanel::show_list(const std::string& text) {
    list_->clear();
    const QString all = QString::fromStdString(text);
    // Blank lines are dropped, so "a\n\nb\n" gives two items.
    for (const QString& line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) list_->addItem(line);
    // Copy is offered only while there is at least one line.
    copy_button_->setEnabled(list_->count() > 0);
}

void copy_measurements(const std::string& text) {
    // The clipboard is checked for null before use; without one, nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace kelto

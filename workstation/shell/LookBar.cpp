/*
 * Builds a scrolling column of collapsible sections: each header is a checkable button, and its
 * panel is made by the section's factory when opened and deleted when closed, so a reopened
 * section starts fresh.
 */
#include "LookBar.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

LookBar::LookBar(QWidget* parent)
    : QWidget(parent) {
    // Sections keep the height of their buttons; when the open ones need more than the bar has (a small
    // screen), the bar scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("LookBarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* sectionsPanel = new QWidget;
    sectionsPanel->setObjectName(QStringLiteral("LookBarSections"));
    column = new QVBoxLayout(sectionsPanel);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    // The trailing stretch keeps sections packed at the top; every header is inserted before it.
    column->addStretch(1);
    scroll->setWidget(sectionsPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

int LookBar::addSection(const QString& caption, CreateFrame createFrame) {
    auto* header = new QToolButton(this);
    header->setText(caption);
    header->setCheckable(true);
    header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setMinimumHeight(28);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // Each section owns two layout rows: its header and, while open, its panel.
    column->insertWidget(column->count() - 1, header);
    // The index is the section's position in sections and is what the header's click handler and
    // the public methods take.
    const int index = sectionCount();
    sections.push_back({header, nullptr, std::move(createFrame)});
    connect(header, &QToolButton::clicked, this, [this, index](bool checked) {
        if (checked)
            openSection(index);
        else
            closeSection(index);
    });
    return index;
}

void LookBar::openSection(int index) {
    Section& section = sections.at(index);
    // Also called from code, so the header is checked here too; a second open keeps the existing
    // panel.
    section.header->setChecked(true);
    if (section.frame)
        return;
    section.frame = section.createFrame(this);
    // Placed right below its own header, whatever sections were opened before.
    column->insertWidget(column->indexOf(section.header) + 1, section.frame);
    section.frame->show();
}

void LookBar::closeSection(int index) {
    Section& section = sections.at(index);
    section.header->setChecked(false);
    if (!section.frame)
        return;
    // Deleting the panel also takes it out of the layout, and its contents are lost.
    delete section.frame;
    section.frame = nullptr;
}

bool LookBar::isOpen(int index) const {
    return sections.at(index).frame != nullptr;
}

QWidget* LookBar::sectionFrame(int index) const {
    return sections.at(index).frame;
}

QToolButton* LookBar::sectionHeader(int index) const {
    return sections.at(index).header;
}

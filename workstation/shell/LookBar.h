#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;

// The navigation bar: a column of sections that open and close independently. A section builds its
// button panel each time it opens and drops it when it closes, so the panel always reflects what the
// program offers at that moment.
class LookBar : public QWidget {
    Q_OBJECT

public:
    using CreateFrame = std::function<QWidget*(QWidget* parent)>;

    explicit LookBar(QWidget* parent = nullptr);

    int addSection(const QString& caption, CreateFrame createFrame);
    int sectionCount() const { return static_cast<int>(sections.size()); }
    void openSection(int index);
    void closeSection(int index);
    bool isOpen(int index) const;
    QWidget* sectionFrame(int index) const; // nullptr while closed
    QToolButton* sectionHeader(int index) const;

private:
    struct Section {
        QToolButton* header = nullptr;
        QWidget* frame = nullptr;
        CreateFrame createFrame;
    };

    QVBoxLayout* column;
    std::vector<Section> sections;
};

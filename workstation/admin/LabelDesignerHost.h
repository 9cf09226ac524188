#pragma once

class QString;
struct LabelDesignerSource;

// What the container type editor needs of the window: the label designer, opened modally on the
// template its label field names, showing the editor's own values in place of print values.
class LabelDesignerHost {
public:
    virtual ~LabelDesignerHost() = default;

    virtual void runLabelDesigner(const QString& templateField, const LabelDesignerSource& source) = 0;
};

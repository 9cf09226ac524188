#pragma once

// What the automatic weighing trigger asks of the packing page. The scale link knows the page only
// through this, so the trigger is tested against a fake page and the page is built apart from the link.
class AutoPackingPage {
public:
    virtual ~AutoPackingPage() = default;

    // Automatic packing switched on at the page.
    virtual bool automaticPackingOn() const = 0;
    // A code keyed into the scale's price field: selects a good by its scale code or runs a command.
    virtual void FindAutoGood(int priceCode) = 0;
    // Presses the page's create-and-print button, exactly as the operator's click would.
    virtual void pressCreateAndPrint() = 0;
    // The automatic group's progress bar.
    virtual void setAutoProgress(int position) = 0;
    virtual int autoProgressMaximum() const = 0;
};

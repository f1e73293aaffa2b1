/*
 * Builds the row of controls that lets the user pick the reference lap and the split count. Each
 * later change to either control goes through Tell. Tell reads both current values and hands them
 * to the `changed` callback.
 */
#include "gui/qt/comparisonbar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "export/lapcompare.h"

ComparisonBar::ComparisonBar(const std::vector<std::string>& laps, const std::string& reference,
                             int splits, Changed changed, QWidget* parent)
    : QWidget(parent), changed_(std::move(changed)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    referenceBox = new QComboBox(this);
    for (const std::string& no : laps)
        referenceBox->addItem(QString::fromStdString(no));
    // If `reference` is not among the items, the combo box keeps its first item as the current
    // one.
    referenceBox->setCurrentText(QString::fromStdString(reference));
    splitsBox = new QSpinBox(this);
    // A `splits` outside 1 to kMaxSplits is clamped into that range by setValue.
    splitsBox->setRange(1, kMaxSplits);
    splitsBox->setValue(splits);
    auto* referenceLabel = new QLabel(QStringLiteral("基準ラップ"), this);
    referenceLabel->setBuddy(referenceBox);
    auto* splitsLabel = new QLabel(QStringLiteral("区間数"), this);
    splitsLabel->setBuddy(splitsBox);
    layout->addWidget(referenceLabel);
    layout->addWidget(referenceBox);
    layout->addSpacing(16);
    layout->addWidget(splitsLabel);
    layout->addWidget(splitsBox);
    layout->addStretch();
    // Connected once the first values are in, so that they tell nothing.
    connect(referenceBox, &QComboBox::currentIndexChanged, this, [this] { Tell(); });
    connect(splitsBox, &QSpinBox::valueChanged, this, [this] { Tell(); });
}

void ComparisonBar::Tell() {
    // Both values are read fresh, so the callback gets the pair as it stands after the change.
    changed_(referenceBox->currentText().toStdString(), splitsBox->value());
}

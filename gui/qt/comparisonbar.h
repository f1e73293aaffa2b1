// The controls above a lap comparison in the preview window: which lap is
// the reference and how many splits. Each change hands both to `changed`.
#pragma once

#include <QComboBox>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class ComparisonBar : public QWidget {
  public:
    using Changed = std::function<void(const std::string& referenceNo, int splits)>;
    // `laps` are the data numbers that can be chosen, `reference` the one
    // chosen first.
    ComparisonBar(const std::vector<std::string>& laps, const std::string& reference, int splits,
                  Changed changed, QWidget* parent = nullptr);

    QComboBox* referenceBox;
    QSpinBox* splitsBox;

  private:
    void Tell();
    Changed changed_;
};

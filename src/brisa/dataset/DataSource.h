#pragma once
// TDataSource: names the dataset another component follows, such as the
// master of a detail table. It does not own the dataset.

#include "base/Component.h"

namespace quillo {

class TDataSet;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* owner = nullptr, TDataSet* dataSet = nullptr)
      : TComponent(owner), dataSet_(dataSet) {}

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

 private:
  TDataSet* dataSet_;
};

}  // namespace quillo

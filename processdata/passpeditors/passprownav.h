#pragma once

namespace scopix {

// What the passport editors need of the configuration window's passport list:
// the rows in the order they are shown, the passport ID each row shows, and
// the row selection. The configuration window implements it.

class IPasspRowNavigator
{
public:
    virtual ~IPasspRowNavigator() = default;
    // The row shown just before (step -1) or after (step +1) row; -1 when none.
    virtual int NeighbourRow(int row, int step) = 0;
    // The passport ID the row shows.
    virtual int RowPasspID(int row) = 0;
    virtual void SetRowSelected(int row, bool selected) = 0;
};

// A list without rows, the base of the tests' fakes.
class NullPasspRowNavigator : public IPasspRowNavigator
{
public:
    int NeighbourRow(int, int) override { return -1; }
    int RowPasspID(int) override { return 0; }
    void SetRowSelected(int, bool) override {}
};

} // namespace scopix

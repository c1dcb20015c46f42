#pragma once

// What a phrase slot is: how many there are and how long a phrase may be.
// Every count of sets, slots and characters the program uses or says comes
// from here.
namespace rd::store {

// The sets: 1..5 the panel's, 6 the backup library ("Data1.dat" .. "Data6.dat").
constexpr int PanelSets = 5;
constexpr int SetSlots = 30; // slots of a panel set
constexpr int LibrarySet = 6;
constexpr int LibrarySlots = 100;
// Slots of set n: 30 for a panel set, 100 for the library, 0 for anything else.
constexpr int slotCount(int n) {
    return n >= 1 && n <= PanelSets ? SetSlots : n == LibrarySet ? LibrarySlots : 0;
}

constexpr int FieldLength = 100; // characters of a phrase field
constexpr int SlotStride = 200;  // bytes between slots; slot k starts at offset k*200-1

} // namespace rd::store

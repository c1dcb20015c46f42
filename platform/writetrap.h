#pragma once

// A test's way to kill the program at a chosen durable write, to show that
// every change of the data files is all or nothing: with RD_KILL_AT_WRITE=N
// in the environment (or setKillAtWrite(N)) the process kills itself the way
// kill -9 does just before its Nth durable step (the rename that puts a new
// file in place, a positioned write, a removal). Without it nothing happens.
namespace rd::sys {

void setKillAtWrite(int n);
// Counts one durable step; true when the process must die before it.
bool killAtThisWrite();

} // namespace rd::sys

// A library that exports only part of what the host calls, to see the host refuse it.
extern "C" __attribute__((visibility("default"))) void DBSync(void *, void *, void *) {}

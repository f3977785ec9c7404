// Keeps the core library non-empty while modules are being added.

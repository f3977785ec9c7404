// Keeps each platform library non-empty while backends are being added.

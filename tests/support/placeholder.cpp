// Keeps the support library non-empty while fixture builders are being added.

// Language monitor library.

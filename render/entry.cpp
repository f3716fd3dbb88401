// Rendering driver library.

// Co-installer library.

// Driver user-interface module.

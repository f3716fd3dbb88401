// libplatform.so is made of the platform_* static libraries.

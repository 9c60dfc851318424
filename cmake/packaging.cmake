# The Debian package (CPack).

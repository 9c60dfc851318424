# Install rules: programs, libraries, public headers, pkg-config files.

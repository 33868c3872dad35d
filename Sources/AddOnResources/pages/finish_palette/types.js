// The finish types tab.

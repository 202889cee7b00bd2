"""The package from this tree, whatever is installed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

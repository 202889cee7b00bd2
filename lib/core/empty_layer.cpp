// empty_layer.cpp - the one object of a layer that has no code of its own yet.

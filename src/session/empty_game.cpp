// Placeholder so the gameplay library has a source before the first subsystem lands.

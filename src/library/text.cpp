// Built in the next steps.

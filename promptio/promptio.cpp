namespace promptio {}

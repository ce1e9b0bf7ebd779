CREATE TABLE prod_class (id INTEGER PRIMARY KEY AUTOINCREMENT, classname TEXT, parentid TEXT, pro TEXT, sys TEXT);
INSERT INTO prod_class(classname, parentid, pro, sys) VALUES
 ('商品','mother','class','1'), ('原材料','mother','class','1'), ('服务','mother','class','1');
